// The main loop and the scene change: the darkening box for the brightness setting, the frame-rate
// window, which scene changes write the save file, and the quit scene ending the loop after its
// frame was presented.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "frame/game_frame.h"
#include "platform/recording/recording.h"
#include "records/save_file.h"
#include "support/temp_dir.h"

namespace {

// A game that records the save-file writes and entry hooks instead of doing them.
class ProbeGame : public GameFrame {
 public:
  // Holds the number of the scene being left, one entry per write and in call order.
  std::vector<int32_t> writes;
  int titleEntries = 0;
  // LoadResources copies this into brightness, so a test must set it before Run for it to take
  // effect.
  int16_t brightnessAtLoad = 100;
  void LoadResources() override { brightness = brightnessAtLoad; }
  void WriteSaveFile(Scene leavingScene) override {
    writes.push_back(static_cast<int32_t>(leavingScene));
  }
  void EnterTitle() override { ++titleEntries; }
};

class MainLoopTest : public testing::Test {
 protected:
  TempDir dir{"main-loop"};
  platform::RecordingSession session;
  // Both are globals that outlive a game object; without the reset, a count left by one test would
  // shift the frame numbers the next one relies on.
  void SetUp() override {
    frameCounter = 0;
    measuredFps = 0;
  }
};

struct BrightnessCase {
  int16_t level;
  int opacity;
};

TEST_F(MainLoopTest, DarkeningBoxFollowsBrightnessEveryFrame) {
  for (const BrightnessCase c : {BrightnessCase{100, 0}, {95, 8}, {55, 72}, {0, 160}}) {
    session.Clear();
    // SetUp runs once per test, not per case. Left at 3 by the previous case, the counter would
    // end the next run after a single frame.
    frameCounter = 0;
    ProbeGame game;
    game.brightnessAtLoad = c.level;
    // The counter has already advanced when afterFrame is called: it reads 1, 2, 3 over three
    // frames, and the false at 3 ends the run.
    game.afterFrame = [&](GameFrame&) { return frameCounter < 3; };
    game.Run();
    int boxes = 0;
    for (const auto& call : session.Calls("FillBox")) {
      // Picks out the box covering the whole 640 x 480 screen, so smaller boxes drawn in the same
      // frame are not counted.
      if (call.args.size() >= 4 && call.args[2] == 640 && call.args[3] == 480) {
        EXPECT_EQ(call.blendMode, 1);
        EXPECT_EQ(call.blendParam, c.opacity) << "brightness " << c.level;
        ++boxes;
      }
    }
    EXPECT_EQ(boxes, 3) << "one box per frame, also at opacity 0";
  }
}

TEST_F(MainLoopTest, ChangeSceneWritesOnlyWhenLeavingRankingOrConfigForTitle) {
  struct Case {
    int32_t from;
    Scene to;
    std::vector<int32_t> writes;
  };
  // Leaving 3 or 4 writes only when the target is the title, and reaching the title from 1 or 2
  // writes nothing, so both ends of the change matter.
  const Case cases[] = {{3, Scene::kTitle, {3}},    {4, Scene::kTitle, {4}},
                        {3, Scene::kNameEntry, {}}, {4, Scene::kPlay, {}},
                        {2, Scene::kTitle, {}},     {7, Scene::kRanking, {}},
                        {1, Scene::kTitle, {}}};
  for (const Case& c : cases) {
    ProbeGame game;
    // Set directly rather than through ChangeScene, so the starting scene itself triggers no write
    // or entry hook.
    game.scene = c.from;
    game.ChangeScene(c.to);
    EXPECT_EQ(game.writes, c.writes) << c.from << " -> " << static_cast<int>(c.to);
    EXPECT_EQ(game.scene, static_cast<int32_t>(c.to));
  }
}

TEST_F(MainLoopTest, ChangeToTheCurrentSceneChangesNothing) {
  ProbeGame game;
  game.scene = 1;
  // The clock and the stored start differ on purpose: if the same-scene call restarted the scene,
  // sceneStartMillis would become 1234 instead of staying 77.
  session.millis = 1234;
  sceneStartMillis = 77;
  game.ChangeScene(Scene::kTitle);
  EXPECT_EQ(sceneStartMillis, 77u);
  EXPECT_EQ(game.titleEntries, 0);
  // A real change must take the clock's 1234, which shows that the unchanged 77 above came from
  // the scene being the same.
  game.ChangeScene(Scene::kRanking);
  EXPECT_EQ(sceneStartMillis, 1234u);
}

TEST_F(MainLoopTest, QuitSceneEndsTheLoopAfterItsFrameIsPresented) {
  // The scene change happens inside frame 5, the sixth frame counting from 0. That frame still
  // reaches afterFrame, so presented ends at 6.
  class QuitAtFrameFive : public GameFrame {
    void LogoScene() override {
      if (frameCounter == 5) ChangeScene(Scene::kQuit);
    }
  } game;
  int presented = 0;
  game.afterFrame = [&](GameFrame&) {
    ++presented;
    // A cap that ends the run if the quit scene fails to, turning an endless loop into a failed
    // count.
    return presented < 100;
  };
  game.Run();
  EXPECT_EQ(presented, 6) << "frames 0-5 are presented, frame 6 never runs";
  EXPECT_TRUE(game.quitRequested);
}

TEST_F(MainLoopTest, EscapeEndsTheLoopWithoutWritingTheSaveFile) {
  ProbeGame game;
  game.afterFrame = [&](GameFrame&) {
    // Escape goes down after two frames have been counted. The loop must stop before counting a
    // third, so the counter stays at 2, well short of the cap of 50.
    if (frameCounter == 2) session.escapeDown = true;
    return frameCounter < 50;
  };
  game.Run();
  EXPECT_EQ(frameCounter, 2u);
  EXPECT_TRUE(game.writes.empty());
  EXPECT_FALSE(std::filesystem::exists("save.dat"));
}

TEST_F(MainLoopTest, MeasuredFpsIsFirstValidAtFrame59) {
  session.millisPerFrame = 16;
  ProbeGame game;
  std::vector<float> seen;
  // Called once per frame from frame 0, so seen[i] is the value at the end of frame i.
  game.afterFrame = [&](GameFrame&) {
    seen.push_back(measuredFps);
    return frameCounter < 61;
  };
  game.Run();
  ASSERT_GE(seen.size(), 61u);
  EXPECT_EQ(seen[58], 0.0f) << "frame 58 still has no measurement";
  // 59 intervals of 16 ms divided by 60 frames.
  EXPECT_NEAR(seen[59], 1000.0 / (59 * 16 / 60.0), 0.01);
}

TEST_F(MainLoopTest, PlaceholderScreensWriteTheirTextAndLeaveOnTheirButtons) {
  struct Case {
    void (GameFrame::*body)();
    const char* first;
    const char* second;
    int pad;
    int32_t to;
  };
  // The pad values in the cases are these same bits, so 16, 32 and 64 press the first, second and
  // third button whatever assignment was in force before.
  actionButton1 = 16;
  actionButton2 = 32;
  actionButton3 = 64;
  // PlayScene appears twice because its two buttons lead to different scenes: 32 to 5 and 64 to 6.
  // The other three return to the title, scene 1, on the first button.
  const Case cases[] = {
      {&GameFrame::PlayScene, "push X to GAMEOVER", "push C to GAMECLEAR", 32, 5},
      {&GameFrame::PlayScene, "push X to GAMEOVER", "push C to GAMECLEAR", 64, 6},
      {&GameFrame::RankingScene, "This screen is RANKING.", "Push Z Key to TITLE.", 16, 1},
      {&GameFrame::NameEntryScene, "This screen is NAME ENTRY.", "Push Z Key to TITLE.", 16, 1},
      {&GameFrame::ConfigScene, "This screen is CONFIG.", "Push Z Key to TITLE.", 16, 1},
  };
  for (const Case& c : cases) {
    ProbeGame game;
    game.scene = 9;  // none of the scenes, so every change is a real one
    session.Clear();
    // Set before the body is called, since the body runs once on its own, outside the main loop,
    // and must both draw its text and react to the button in that one call.
    session.pad = c.pad;
    (game.*c.body)();
    const auto texts = session.Calls("DrawTextWithFont");
    ASSERT_EQ(texts.size(), 2u) << c.first;
    EXPECT_EQ(texts[0].text, c.first);
    EXPECT_EQ(texts[0].args[0], 80);
    EXPECT_EQ(texts[0].args[1], 20);
    EXPECT_EQ(texts[1].text, c.second);
    EXPECT_EQ(texts[1].args[1], 60);
    EXPECT_EQ(game.scene, c.to) << c.first;
  }
}

}  // namespace
