// The pause: in play only, it stops the scene, the frame count and the game's clock, pauses the
// sounds and shows the kept frame darkened with the word; the next toggle goes on exactly where
// play stood. A lost focus pauses and never resumes by itself; Escape still ends the program.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frame/game_frame.h"
#include "platform/platform.h"
#include "platform/recording/recording.h"
#include "support/temp_dir.h"

namespace {

// Goes to play at the first frame and notes the clock at every play step.
class PlayProbe : public GameFrame {
 public:
  bool startInPlay = true;
  std::vector<uint32_t> playMillis;  // NowMillis at each play step
  void LogoScene() override {
    if (startInPlay) ChangeScene(Scene::kPlay);
  }
  void PlayScene() override { playMillis.push_back(NowMillis()); }
};

class PauseTest : public testing::Test {
 protected:
  TempDir dir{"pause"};
  platform::RecordingSession session;
  void SetUp() override {
    frameCounter = 0;
    session.millisPerFrame = 16;
  }
  // Runs `frames` main-loop frames; requests[i] is handed out at the top of loop frame i.
  void Run(PlayProbe& game, int frames, const std::vector<std::pair<int, int>>& requests) {
    int loop = 0;
    auto serve = [&] {
      for (const auto& [at, bits] : requests) {
        if (at == loop) session.pauseRequests = bits;
      }
    };
    serve();
    game.afterFrame = [&](GameFrame&) {
      ++loop;
      serve();
      return loop < frames;
    };
    game.Run();
  }
};

TEST_F(PauseTest, PauseStopsPlayFrameCountAndClockThenGoesOnWhereItStood) {
  PlayProbe game;
  // Pause at loop frame 5, resume at 15: ten frames shown paused.
  Run(game, 30, {{5, kPauseToggle}, {15, kPauseToggle}});
  EXPECT_EQ(frameCounter, 20u) << "the ten paused frames are not counted";
  EXPECT_EQ(session.Calls("DrawKeptFrame").size(), 10u);
  // Play ran in frames 1-4 and 15-29 (frame 0 was the logo's); its clock never jumped.
  ASSERT_EQ(game.playMillis.size(), 19u);
  for (size_t i = 1; i < game.playMillis.size(); ++i) {
    EXPECT_EQ(game.playMillis[i] - game.playMillis[i - 1], 16u) << "step " << i;
  }
  const auto sounds = session.Calls("PauseSounds");
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].args[0], 1);
  EXPECT_EQ(sounds[1].args[0], 0);
  EXPECT_FALSE(game.paused);
}

TEST_F(PauseTest, PausedFrameIsTheKeptFrameDarkenedWithTheWordAndTheKeys) {
  PlayProbe game;
  Run(game, 8, {{5, kPauseToggle}});
  const auto calls = session.calls;
  size_t kept = 0;
  while (kept < calls.size() && calls[kept].op != "DrawKeptFrame") ++kept;
  size_t box = kept;
  while (box < calls.size() && calls[box].op != "FillBox") ++box;
  ASSERT_LT(box, calls.size());
  EXPECT_EQ(calls[box].args, (std::vector<double>{0, 0, 640, 480, 0xFF000000u, 1}));
  EXPECT_EQ(calls[box].blendMode, 1);
  EXPECT_GT(calls[box].blendParam, 64) << "visibly darker";
  std::vector<std::string> texts;
  for (size_t i = kept; i < calls.size() && calls[i].op != "PresentFrame"; ++i) {
    if (calls[i].op == "DrawTextWithFont") texts.push_back(calls[i].text);
  }
  // A darker panel under the words sets them apart from the frame's own (a game-over picture).
  size_t panel = box + 1;
  while (panel < calls.size() && calls[panel].op != "FillBox") ++panel;
  ASSERT_LT(panel, calls.size());
  EXPECT_EQ(calls[panel].blendMode, 1);
  size_t firstText = kept;
  while (firstText < calls.size() && calls[firstText].op != "DrawTextWithFont") ++firstText;
  ASSERT_LT(firstText, calls.size());
  EXPECT_LT(panel, firstText) << "the panel is under the words";
  const double panelTop = calls[panel].args[1], panelBottom = calls[panel].args[3];
  for (size_t i = firstText; i < calls.size() && calls[i].op == "DrawTextWithFont"; ++i) {
    EXPECT_GE(calls[i].args[1], panelTop) << calls[i].text;
    EXPECT_LT(calls[i].args[1] + 32, panelBottom) << calls[i].text;
  }
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "PAUSED");
  EXPECT_NE(texts[1].find("resume"), std::string::npos);
  EXPECT_NE(texts[1].find("quit"), std::string::npos);
  EXPECT_TRUE(session.Calls("ClearScreen").size() < 8) << "paused frames are not cleared";
}

TEST_F(PauseTest, RequestsOutsidePlayAreIgnored) {
  PlayProbe game;
  game.startInPlay = false;
  Run(game, 10, {{3, kPauseToggle}, {6, kPauseFocusLost}});
  EXPECT_EQ(frameCounter, 10u);
  EXPECT_FALSE(game.paused);
  EXPECT_TRUE(session.Calls("PauseSounds").empty());
}

TEST_F(PauseTest, LostFocusPausesAndOnlyTheToggleResumes) {
  PlayProbe game;
  // Focus lost at 3, lost again at 6 (still paused, never toggled back), toggled back at 9.
  Run(game, 12, {{3, kPauseFocusLost}, {6, kPauseFocusLost}, {9, kPauseToggle}});
  EXPECT_EQ(frameCounter, 6u) << "frames 3-8 paused";
  EXPECT_FALSE(game.paused);
  // A toggle and a lost focus together leave the game paused.
  frameCounter = 0;
  PlayProbe second;
  Run(second, 6, {{2, kPauseToggle}, {4, kPauseToggle | kPauseFocusLost}});
  EXPECT_EQ(frameCounter, 2u);
}

TEST_F(PauseTest, SecondButtonPressedWhilePausedGivesTheGameUp) {
  // The second button held into the pause (the ripple fire) gives nothing up; released for a
  // paused frame and pressed again, it ends play: the placeholder play goes to game over.
  struct Case {
    bool mayGiveUp;
    std::vector<int> pads;  // the pad in loop frames 0, 1, ...
    int givenUpIn;          // loop frame whose scene frame runs game over, or -1
  };
  const std::vector<Case> cases = {
      {true, {0, 0, 0x20, 0x20, 0x20, 0, 0, 0x20, 0x20}, 7},
      {true, {0, 0, 0, 0, 0x21, 0, 0, 0, 0}, 4},  // with a direction too
      {true, {0, 0, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}, -1},
      {false, {0, 0, 0x20, 0, 0x20, 0, 0x20, 0, 0x20}, -1},
  };
  // Replays that only say whether one plays: while one does, the game may not be given up.
  struct Replays : ReplayHooks {
    bool playing = false;
    bool StartInstead() override { return false; }
    void BeginFrame() override {}
    void EndFrame() override {}
    void EndOfRun() override {}
    bool Playing() const override { return playing; }
    bool Watched() const override { return false; }
    const char* PauseLeaveWords() const override { return nullptr; }
    bool MayRestart() const override { return false; }
    void DrawMarks() override {}
    bool PausedFrame() override { return false; }
    void LoadPictures() override {}
    void EnterScreen() override {}
    void ScreenFrame() override {}
  };
  for (const Case& c : cases) {
    class Probe : public PlayProbe {
     public:
      int gameOverIn = -1;
      int loop = 0;
      void PlayScene() override { GameFrame::PlayScene(); }
      void GameOverScene() override {
        if (gameOverIn < 0) gameOverIn = loop;
      }
    } game;
    Replays replays;
    replays.playing = !c.mayGiveUp;
    game.replayHooks = &replays;
    session.pad = c.pads[0];
    session.pauseRequests = 0;
    game.afterFrame = [&](GameFrame&) {
      ++game.loop;
      if (game.loop == 2) session.pauseRequests = kPauseToggle;  // paused from loop frame 2
      session.pad = game.loop < static_cast<int>(c.pads.size()) ? c.pads[game.loop] : 0;
      return game.loop < 12;
    };
    game.Run();
    EXPECT_EQ(game.gameOverIn, c.givenUpIn < 0 ? -1 : c.givenUpIn + 1);
    EXPECT_FALSE(game.giveUpRequested);
  }
}

TEST_F(PauseTest, EscapeEndsThePausedGameAtOnce) {
  PlayProbe game;
  int loop = 0;
  game.afterFrame = [&](GameFrame&) {
    ++loop;
    if (loop == 2) session.pauseRequests = kPauseToggle;
    if (loop == 6) session.escapeDown = true;
    return loop < 50;
  };
  game.Run();
  EXPECT_EQ(loop, 6);
  EXPECT_EQ(frameCounter, 2u);
}

}  // namespace
