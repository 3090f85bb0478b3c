/* Reports every change drawn into a window as an event of the returned type (-1: the X server
   has no DAMAGE extension). */
#pragma once

#include <X11/Xlib.h>

#ifdef __cplusplus
extern "C" {
#endif

int WatchDamage(Display* display, Drawable drawable);

#ifdef __cplusplus
}
#endif
