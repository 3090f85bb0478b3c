// Small helpers the shell's screens share: which background picture and which battle music belong
// to a level, and where the ship is. Internal to src/shell.
#pragma once

#include <cstdint>

#include "frame/sound_bank.h"
#include "player/player.h"

namespace shell {

// Level picture (level - 1) mod 10 for the 1-based level. Levels never fall below 1 in play; the
// result stays within 0-9 whatever the value, so it can always index the backgrounds.
inline int16_t LevelPicture(int16_t level) {
  const int picture = (level - 1) % 10;
  return static_cast<int16_t>(picture < 0 ? picture + 10 : picture);
}

// Battle music of a level: levels 1-10, 11-20, and 21 on.
inline Sound MusicForLevel(int16_t level) {
  if (level > 20) return Sound::kBattleMusic3;
  if (level > 10) return Sound::kBattleMusic2;
  return Sound::kBattleMusic1;
}

// Top-left corner of the 48 x 32 ship, in screen pixels.
struct ShipCorner {
  float x = 0;
  float y = 0;
};

// The ship is the first of the player's parts; before any part exists, the corner is (0, 0).
inline ShipCorner ShipPosition(const Player& player) {
  if (player.shipParts.empty()) return {};
  return {player.Ship().x, player.Ship().y};
}

}  // namespace shell
