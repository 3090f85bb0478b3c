// What the head-up display keeps between frames: its pictures, all cut from items.bmp, and the
// pulse of the full hyper gauge. EnterPlay starts the pulse afresh.
#pragma once

#include <array>
#include <cstdint>

#include "records/numbers.h"

class Player;

struct Hud {
  int32_t sheetImage = -1;          // items.bmp
  std::array<int32_t, 6> labels{};  // the captions (the sixth is cut but never shown)
  int32_t gaugeSegment = -1;        // one of the gauge's 40 segments
  DigitPictures numbers;            // score, high score, power and frame rate
  int32_t shipIcon = -1, bombIcon = -1;
  int16_t pulseAlpha = 0;    // the full gauge's tint, 256 down to 0 and back
  bool pulseRising = false;  // pulseAlpha climbs this frame

  // The display over the play field for the ship's state and the game's scores.
  void Draw(const Player& player, uint32_t score, uint32_t highScore);
};
