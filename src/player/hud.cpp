// The head-up display: score, high score and power as digit pictures, the hyper gauge as a bar of
// 40 segments that pulses once full, the spare-ship and bomb icons, and the optional frame rate.
// It draws only; the one value it changes is its own pulse while the gauge is full.
#include "player/hud.h"

#include "frame/game_frame.h"
#include "platform/platform.h"
#include "player/player.h"
#include "records/save_file.h"

namespace {

constexpr int kGaugeX = 474, kGaugeY = 28;
constexpr int kGaugeSegments = 40;
constexpr int kSegmentWidth = 4;
constexpr int kGaugePerSegment = 25;
constexpr int16_t kGaugeFull = 1000;
constexpr int16_t kPulseStep = 8;
constexpr int16_t kPulseBottom = 0, kPulseTop = 256;
constexpr int kTrackShade = 64;
constexpr int kIconAdvance = 24;
constexpr int kShipIconY = 28, kBombIconY = 44;
constexpr float kLargestNumber = 9'999'999;  // seven digits

// The frame rate as a whole number of hundred-thousandths, held to what seven digits can show.
uint32_t FrameRateValue(float fps) {
  const float scaled = fps * 100000;
  if (!(scaled > 0)) return 0;
  if (scaled > kLargestNumber) return static_cast<uint32_t>(kLargestNumber);
  return static_cast<uint32_t>(scaled);
}

}  // namespace

void Hud::Draw(const Player& player, uint32_t score, uint32_t highScore) {
  DrawImage(0, 4, labels[0], 1);
  DrawImage(226, 4, labels[1], 1);
  DrawImage(430, 4, labels[2], 1);
  DrawImage(410, 28, labels[3], 1);
  if (showFrameRate == 1) DrawImage(3, 457, labels[4], 1);

  for (int i = 0; i < kGaugeSegments; ++i) {
    SetTint(kTrackShade, kTrackShade, kTrackShade);
    DrawImage(kGaugeX + kSegmentWidth * i, kGaugeY, gaugeSegment, 1);
    SetTint(255, 255, 255);
  }
  if (player.gauge == kGaugeFull) {
    pulseAlpha =
        static_cast<int16_t>(pulseRising ? pulseAlpha + kPulseStep : pulseAlpha - kPulseStep);
    if (pulseAlpha == kPulseBottom) pulseRising = true;
    if (pulseAlpha == kPulseTop) pulseRising = false;
    SetTint(pulseAlpha, pulseAlpha / 2 + 128, 255);
  }
  const int filled = player.gauge / kGaugePerSegment;
  for (int i = 0; i < filled && i < kGaugeSegments; ++i) {
    DrawImage(kGaugeX + kSegmentWidth * i, kGaugeY, gaugeSegment, 1);
  }
  SetTint(255, 255, 255);

  for (int i = 0; i < player.lives; ++i) DrawImage(kIconAdvance * i, kShipIconY, shipIcon, 1);
  for (int i = 0; i < player.bombs; ++i) DrawImage(kIconAdvance * i, kBombIconY, bombIcon, 1);

  DrawNumber(numbers, score, 86, 3, 7, 7);
  DrawNumber(numbers, highScore, 290, 3, 7, 7);
  DrawNumber(numbers, static_cast<uint32_t>(player.power) * 1000, 522, 3, 4, 3);
  if (showFrameRate == 1) DrawNumber(numbers, FrameRateValue(measuredFps), 57, 457, 3, 2);
}
