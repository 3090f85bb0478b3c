// A loaded effect manager on the recording backend, at 60 updates per second, with a sound bank
// whose entry i is the sound handle kSoundBase + i, so a started sound names its bank index.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "effects/effect_manager.h"
#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "platform/recording/recording.h"

class EffectsTest : public ::testing::Test {
 protected:
  static constexpr int kSoundBase = 5000;

  void SetUp() override {
    BuildSpeedScaleTable(16.67f);
    frameCounter = 0;
    ClearSoundBank();
    for (int i = 0; i < 24; ++i) RegisterEffect(kSoundBase + i, 100);
    manager.LoadEffectResources();
    session.Clear();
  }
  void TearDown() override { ClearSoundBank(); }

  // Bank indices of the sounds started since the last Clear, in order.
  std::vector<int> SoundsPlayed() const {
    std::vector<int> out;
    for (const auto& call : session.Calls("StartSound")) out.push_back(call.handle - kSoundBase);
    return out;
  }

  platform::RecordingSession session;
  EffectManager manager;
};
