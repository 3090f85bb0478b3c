// The head-up display: score, high score and power as digit pictures, the hyper gauge as a bar of
// 40 segments that pulses once full, the spare-ship and bomb icons, and the optional frame rate.
// It draws only; the one value it changes is its own pulse while the gauge is full.
#include "player/hud.h"

#include "frame/game_frame.h"
#include "platform/platform.h"
#include "records/save_file.h"
#include "shell/shoot_game.h"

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

void ShootGame::DrawHud() {
  DrawImage(0, 4, hud.labels[0], 1);
  DrawImage(226, 4, hud.labels[1], 1);
  DrawImage(430, 4, hud.labels[2], 1);
  DrawImage(410, 28, hud.labels[3], 1);
  if (showFrameRate == 1) DrawImage(3, 457, hud.labels[4], 1);

  for (int i = 0; i < kGaugeSegments; ++i) {
    SetTint(kTrackShade, kTrackShade, kTrackShade);
    DrawImage(kGaugeX + kSegmentWidth * i, kGaugeY, hud.gaugeSegment, 1);
    SetTint(255, 255, 255);
  }
  if (player.gauge == kGaugeFull) {
    hud.pulseAlpha = static_cast<int16_t>(hud.pulseRising ? hud.pulseAlpha + kPulseStep
                                                          : hud.pulseAlpha - kPulseStep);
    if (hud.pulseAlpha == kPulseBottom) hud.pulseRising = true;
    if (hud.pulseAlpha == kPulseTop) hud.pulseRising = false;
    SetTint(hud.pulseAlpha, hud.pulseAlpha / 2 + 128, 255);
  }
  const int filled = player.gauge / kGaugePerSegment;
  for (int i = 0; i < filled && i < kGaugeSegments; ++i) {
    DrawImage(kGaugeX + kSegmentWidth * i, kGaugeY, hud.gaugeSegment, 1);
  }
  SetTint(255, 255, 255);

  for (int i = 0; i < player.lives; ++i) DrawImage(kIconAdvance * i, kShipIconY, hud.shipIcon, 1);
  for (int i = 0; i < player.bombs; ++i) DrawImage(kIconAdvance * i, kBombIconY, hud.bombIcon, 1);

  DrawNumber(score, 86, 3, 7, 7);
  DrawNumber(highScore, 290, 3, 7, 7);
  DrawNumber(static_cast<uint32_t>(player.power) * 1000, 522, 3, 4, 3);
  if (showFrameRate == 1) DrawNumber(FrameRateValue(measuredFps), 57, 457, 3, 2);
}
