// A game object with recognisable picture handles on the recording backend, for screen tests:
// every glyph table gets its own range of handle numbers so a drawing can be traced to its glyph.
#pragma once

#include <memory>
#include <vector>

#include "frame/game_frame.h"
#include "platform/platform.h"
#include "platform/recording/recording.h"
#include "replays/replay_game.h"
#include "shell/shoot_game.h"

constexpr int kRankingGlyphBase = 1000;
constexpr int kConfigGlyphBase = 2000;
constexpr int kHudDigitBase = 3000;

struct MenuFixture {
  platform::RecordingSession session;
  std::unique_ptr<ShootGame> game = std::make_unique<ReplayGame>();

  MenuFixture();
  // One frame of a scene body as the main loop runs it: the body, then frameCounter += 1.
  void Frame(void (ShootGame::*body)(), int pad);
  // DrawImage calls of one handle in the calls recorded so far.
  std::vector<platform::RecordedCall> Draws(int handle) const;
  // Sound-bank indices of the effects started, by the handles the fixture registered.
  std::vector<int> EffectsPlayed() const;
};
