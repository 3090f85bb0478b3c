// What the head-up display keeps between frames: its pictures, all cut from items.bmp, and the
// pulse of the full hyper gauge. DrawHud in hud.cpp draws it; EnterPlay starts the pulse afresh.
#pragma once

#include <array>
#include <cstdint>

struct Hud {
  int32_t sheetImage = -1;           // items.bmp
  std::array<int32_t, 6> labels{};   // the captions (the sixth is cut but never shown)
  int32_t gaugeSegment = -1;         // one of the gauge's 40 segments
  std::array<int32_t, 10> digits{};  // 0-9, for DrawNumber
  int32_t separator = -1;            // the point between whole and fractional digits
  int32_t shipIcon = -1, bombIcon = -1;
  int16_t pulseAlpha = 0;    // the full gauge's tint, 256 down to 0 and back
  bool pulseRising = false;  // pulseAlpha climbs this frame
};
