// The darkening flicker shared by the menu screens.
#include "menus/menu_input.h"

#include "frame/game_frame.h"

void DarkenMenuBackground() {
  if ((frameCounter & 3) != 0) return;
  SetBlend(BlendMode::kAlpha, 64);
  FillBox(0, 0, 640, 480, MakeColor(0, 0, 0), 1);
  SetBlend(BlendMode::kNone, 0);
}
