/* The X DAMAGE extension, spoken directly over Xlib: the probe learns of every present of the
   game's window as the X server draws it. Two requests and one event, so no library is needed
   beyond Xlib itself. */
#include "damage_watch.h"

#include <X11/Xlibint.h>
#include <X11/extensions/damageproto.h>

/* Damage events carry nothing the probe needs beyond their arrival: queued as they are. */
static Bool KeepDamageEvent(Display* dpy, XEvent* event, xEvent* wire) {
  event->type = wire->u.u.type & 0x7f;
  event->xany.display = dpy;
  event->xany.serial = _XSetLastRequestRead(dpy, (xGenericReply*)wire);
  event->xany.send_event = (wire->u.u.type & 0x80) != 0;
  event->xany.window = None;
  return True;
}

int WatchDamage(Display* dpy, Drawable drawable) {
  /* Xlib's request macros name the connection dpy. */
  int major = 0;
  int firstEvent = 0;
  int firstError = 0;
  if (!XQueryExtension(dpy, DAMAGE_NAME, &major, &firstEvent, &firstError)) return -1;
  XESetWireToEvent(dpy, firstEvent + XDamageNotify, KeepDamageEvent);

  LockDisplay(dpy);
  xDamageQueryVersionReq* query;
  GetReq(DamageQueryVersion, query);
  query->reqType = (CARD8)major;
  query->damageReqType = X_DamageQueryVersion;
  query->majorVersion = DAMAGE_MAJOR;
  query->minorVersion = DAMAGE_MINOR;
  xDamageQueryVersionReply reply;
  if (!_XReply(dpy, (xReply*)&reply, 0, xTrue)) {
    UnlockDisplay(dpy);
    SyncHandle();
    return -1;
  }
  xDamageCreateReq* create;
  GetReq(DamageCreate, create);
  create->reqType = (CARD8)major;
  create->damageReqType = X_DamageCreate;
  create->damage = (CARD32)XAllocID(dpy);
  create->drawable = (CARD32)drawable;
  create->level = XDamageReportRawRectangles;
  UnlockDisplay(dpy);
  SyncHandle();
  XSync(dpy, False);
  return firstEvent + XDamageNotify;
}
