// A loaded game (with its replays) on the recording backend, driven one frame at a time the way
// the main loop drives it (scene body, frameCounter += 1, present), with helpers to read what a
// frame drew and which sound-bank entries it started.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "platform/recording/recording.h"
#include "records/save_file.h"
#include "replays/replay_game.h"
#include "shell/shoot_game.h"

// The game with the main loop's per-frame dispatch opened up for tests.
class DrivenGame : public ReplayGame {
 public:
  using GameFrame::DrawPauseScreen;
  using GameFrame::RunScene;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildSpeedScaleTable(16.67f);
    frameCounter = 0;
    sceneStartMillis = 0;
    qualifiesForRanking = false;
    savedRecord = SaveRecord{};
    musicVolume = 5;
    effectVolume = 5;
    showFrameRate = 0;
    actionButton1 = kPadButton1;
    actionButton2 = kPadButton2;
    actionButton3 = kPadButton3;
    ClearSoundBank();
    game.LoadResources();
    session.Clear();
  }
  void TearDown() override { ClearSoundBank(); }

  // Puts the game into a scene through the scene change, running its entry hook.
  void Enter(Scene newScene) {
    game.scene = -1;
    game.ChangeScene(newScene);
  }

  // One main-loop frame with the given pad; returns the calls the scene made in it.
  std::vector<platform::RecordedCall> Frame(int pad = 0) {
    session.Clear();
    session.pad = pad;
    game.RunScene();
    std::vector<platform::RecordedCall> made = session.calls;
    frameCounter += 1;
    PresentFrame();
    return made;
  }

  // The bank indices of the sounds started in the given calls.
  static std::vector<int> Started(const std::vector<platform::RecordedCall>& calls) {
    std::vector<int> indices;
    for (const auto& call : calls) {
      if (call.op != "StartSound") continue;
      for (size_t i = 0; i < soundHandles.size(); ++i) {
        if (soundHandles[i] == call.handle) {
          indices.push_back(static_cast<int>(i));
          break;
        }
      }
    }
    return indices;
  }

  // The DrawImage calls of one picture among the given calls.
  static std::vector<platform::RecordedCall> DrawsOf(
      const std::vector<platform::RecordedCall>& calls, int handle) {
    std::vector<platform::RecordedCall> draws;
    for (const auto& call : calls) {
      if (call.op == "DrawImage" && call.handle == handle) draws.push_back(call);
    }
    return draws;
  }

  platform::RecordingSession session;
  DrivenGame game;
};
