// What the menu screens share: one pad reading per frame as the low 16 bits (menu keys included),
// the rule that an action needs a frame without input before it, the darkening flicker of menu
// backgrounds.
#pragma once

#include <cstdint>

#include "menus/menu_game.h"
#include "platform/platform.h"
#include "records/save_file.h"

// The menu keys (arrows, Return, the controller's d-pad, A and B) act here whatever they are bound
// to: Return and A as the first button (confirm), B as the second (back).
inline uint16_t ReadMenuPad() {
  const int input = ReadMenuInput();
  int pad = input & 0xFFFF;
  if ((input & kMenuConfirm) != 0) pad |= actionButton1;
  if ((input & kMenuBack) != 0) pad |= actionButton2;
  return static_cast<uint16_t>(pad);
}

// A faint darkening over the background every fourth frame.
void DarkenMenuBackground();

// Any input restarts the count; an action needs inputRepeat above 1. The count stops well short
// of the 16-bit limit, so a menu left alone for hours still takes the next press.
inline void CountMenuInput(MenuGame& game, uint16_t pad) {
  constexpr int16_t kIdleCap = 30000;
  if (pad != 0) game.inputRepeat = 0;
  if (game.inputRepeat < kIdleCap) game.inputRepeat += 1;
}
