// What the play scene draws over the play field besides the head-up display, and keeps between
// frames: the aiming mark, the hyper banner and the level-up banner's course. PlayScene and
// EnterPlay in play_scene.cpp are the only code that changes them.
#pragma once

#include <array>
#include <cstdint>

struct PlayOverlays {
  int32_t aimMark = -1;                   // shown ahead of the ship once it can lock on
  int32_t hyperBanner = -1;               // shown while hyper mode lasts
  std::array<int32_t, 2> levelUpCells{};  // the level-up banner's two blinking cells
  bool bannerActive = false;              // the level-up banner is running
  int16_t bannerFrames = 0;               // frames it has run, 0-100
  float bannerY = 299;                    // its top edge, rising 1.5 pixels a frame
};
