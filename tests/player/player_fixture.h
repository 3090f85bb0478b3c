// A loaded player on the recording backend at 60 updates per second, with an effect manager, a lock
// list and a sound bank whose entry i is the sound handle kSoundBase + i, so a started sound names
// its bank index. Updates advance frameCounter as the main loop does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "effects/effect_manager.h"
#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "movers/lock_entry.h"
#include "platform/platform.h"
#include "platform/recording/recording.h"
#include "player/player.h"
#include "records/save_file.h"

class PlayerTest : public ::testing::Test {
 protected:
  static constexpr int kSoundBase = 5000;
  static constexpr int kRight = kPadRight, kLeft = kPadLeft, kUp = kPadUp, kDown = kPadDown;
  static constexpr int kLaser = 0x10, kRipple = 0x20, kBomb = 0x40;

  void SetUp() override {
    BuildSpeedScaleTable(16.67f);
    frameCounter = 0;
    sceneStartMillis = 0;
    session.millis = 1000;  // past the laser's start delay
    actionButton1 = kLaser;
    actionButton2 = kRipple;
    actionButton3 = kBomb;
    ClearSoundBank();
    for (int i = 0; i < 24; ++i) RegisterEffect(kSoundBase + i, 100);
    SeedRandom(1);
    player.LoadPlayerResources();
    player.ResetPlayer();
    session.Clear();
  }
  void TearDown() override { ClearSoundBank(); }

  // One player update with the pad held, then the frame count moves on.
  void Update(int pad = 0) {
    session.pad = pad;
    player.UpdatePlayer(effects, lockList);
    ++frameCounter;
  }
  void Updates(int count, int pad = 0) {
    for (int i = 0; i < count; ++i) Update(pad);
  }

  // Bank indices of the sounds started since the last Clear, in order.
  std::vector<int> SoundsPlayed() const {
    std::vector<int> out;
    for (const auto& call : session.Calls("StartSound")) out.push_back(call.handle - kSoundBase);
    return out;
  }
  int TimesPlayed(int index) const {
    const auto sounds = SoundsPlayed();
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), index));
  }
  // Effects of one kind running in the effect manager (the kind is kept in timer).
  int EffectsOfKind(int kind) const {
    return static_cast<int>(std::count_if(effects.effects.begin(), effects.effects.end(),
                                          [&](const MoverRecord& e) { return e.timer == kind; }));
  }
  // Drawings of one picture since the last Clear.
  std::vector<platform::RecordedCall> DrawsOf(int handle) const {
    std::vector<platform::RecordedCall> out;
    for (const auto& call : session.calls) {
      if (call.handle == handle && call.op.rfind("DrawImage", 0) == 0) out.push_back(call);
    }
    return out;
  }
  // Drawings from any frame of one animation since the last Clear.
  std::vector<platform::RecordedCall> DrawsOf(const AnimationSet& set, int animation) const {
    const auto& frames = set.animations[static_cast<size_t>(animation)].frames;
    std::vector<platform::RecordedCall> out;
    for (const auto& call : session.calls) {
      if (call.op.rfind("DrawImage", 0) != 0) continue;
      if (std::find(frames.begin(), frames.end(), call.handle) != frames.end()) out.push_back(call);
    }
    return out;
  }
  int FirstFrame(const AnimationSet& set, int animation) const {
    return set.animations[static_cast<size_t>(animation)].frames.at(0);
  }

  platform::RecordingSession session;
  EffectManager effects;
  LockList lockList;
  Player player;
};
