// What the menu screens share: one pad reading per frame as the low 16 bits, the rule that an
// action needs a frame without input before it, the darkening flicker of menu backgrounds, and the
// checked look-up of a glyph for a stored (possibly damaged) ranking.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "shell/shoot_game.h"

constexpr uint16_t kNameGlyphs = 104;  // codes 0-103 are name characters; 64 is the blank

inline uint16_t ReadMenuPad() { return static_cast<uint16_t>(ReadPad(0x1001)); }

// A faint darkening over the background every fourth frame.
void DarkenMenuBackground();

// Any input restarts the count; an action needs inputRepeat above 1. The count stops well short
// of the 16-bit limit, so a menu left alone for hours still takes the next press.
inline void CountMenuInput(ShootGame& game, uint16_t pad) {
  constexpr int16_t kIdleCap = 30000;
  if (pad != 0) game.inputRepeat = 0;
  if (game.inputRepeat < kIdleCap) game.inputRepeat += 1;
}

// The glyph of a name code; a code outside the keyboard (a damaged save.dat) shows as a blank.
inline int32_t NameGlyph(const ShootGame& game, uint16_t code) {
  return game.rankingGlyphs[code < kNameGlyphs ? code : 64];
}
