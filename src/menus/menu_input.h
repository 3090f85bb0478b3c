// What the menu screens share: one pad reading per frame as the low 16 bits, the rule that an
// action needs a frame without input before it, the darkening flicker of menu backgrounds.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "menus/menu_game.h"

inline uint16_t ReadMenuPad() { return static_cast<uint16_t>(ReadPad(0x1001)); }

// A faint darkening over the background every fourth frame.
void DarkenMenuBackground();

// Any input restarts the count; an action needs inputRepeat above 1. The count stops well short
// of the 16-bit limit, so a menu left alone for hours still takes the next press.
inline void CountMenuInput(MenuGame& game, uint16_t pad) {
  constexpr int16_t kIdleCap = 30000;
  if (pad != 0) game.inputRepeat = 0;
  if (game.inputRepeat < kIdleCap) game.inputRepeat += 1;
}
