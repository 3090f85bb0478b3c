// The game-over screen: the ranking qualification (strictly above the lowest score), the music
// fading one step a frame and playing on silently, and five seconds by the clock on any display
// before name entry or the title; the game-clear screen's five seconds back to the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "shell_fixture.h"

namespace {

class GameEndTest : public ShellTest {
 protected:
  // A game in progress that has just lost its last ship, with the level music playing.
  void LoseGame(uint32_t finalScore) {
    game.enemyManager.startLevel = 1;
    game.enemyManager.level = 1;
    game.enemyManager.shownLevel = 1;
    Enter(Scene::kPlay);
    Frame();
    game.score = finalScore;
    game.scene = static_cast<int32_t>(Scene::kPlay);
    game.ChangeScene(Scene::kGameOver);
  }

  // Frames until the scene changes (at most limit), and the clock's elapsed time when it did.
  struct Ending {
    int frames = 0;
    uint32_t elapsedMillis = 0;
  };
  Ending RunUntilSceneChanges(int limit) {
    const int32_t start = game.scene;
    Ending ending;
    while (game.scene == start && ending.frames < limit) {
      ending.elapsedMillis = session.millis - sceneStartMillis;
      Frame();
      ++ending.frames;
    }
    return ending;
  }
};

TEST_F(GameEndTest, OnlyAScoreAboveTheLowestRankingScoreQualifies) {
  savedRecord.rankScore[19] = 5000;
  struct Case {
    uint32_t score;
    bool qualifies;
    Scene next;
  };
  // Run in order: a qualifying game followed by one that does not leads to the title.
  for (const Case c : {Case{5001, true, Scene::kNameEntry},
                       {5000, false, Scene::kTitle},
                       {0, false, Scene::kTitle},
                       {4294967295u, true, Scene::kNameEntry}}) {
    LoseGame(c.score);
    Frame();
    EXPECT_EQ(qualifiesForRanking, c.qualifies) << c.score;
    RunUntilSceneChanges(1000);
    EXPECT_EQ(game.scene, static_cast<int32_t>(c.next)) << c.score;
  }
}

TEST_F(GameEndTest, ScreenDrawsTheGameOverPictureOverTheLevel) {
  LoseGame(100);
  game.enemyManager.level = 13;
  game.enemyManager.shownLevel = 13;
  const auto calls = Frame();
  const auto background = DrawsOf(calls, game.backgrounds[2]);
  ASSERT_FALSE(background.empty());
  EXPECT_EQ(background[0].args.at(0), 0);
  const auto picture = DrawsOf(calls, game.gameEnd.gameOverImage);
  ASSERT_EQ(picture.size(), 1u);
  EXPECT_EQ(picture[0].args.at(0), 64);
  EXPECT_EQ(picture[0].args.at(1), 160);
  EXPECT_EQ(picture[0].args.at(2), 1);
}

TEST_F(GameEndTest, MusicStepsDownOncePerFrameAndPlaysOnSilently) {
  for (const int16_t volumeSetting : {int16_t{10}, int16_t{4}, int16_t{0}}) {
    musicVolume = volumeSetting;
    ClearSoundBank();
    game.LoadResources();
    LoseGame(0);
    const int music = soundHandles[1];
    ASSERT_EQ(currentMusic, music);
    const int start = static_cast<int>(volumeSetting * 25.5);
    ASSERT_EQ(appliedMusicVolume, start);
    for (int f = 0; f < 300; ++f) {
      const auto calls = Frame();
      std::vector<int> volumes;
      for (const auto& call : calls) {
        if (call.op == "SetSoundVolume" && call.handle == music) {
          volumes.push_back(static_cast<int>(call.args.at(0)));
        }
        EXPECT_FALSE(call.op == "StopSound" && call.handle == music);
        EXPECT_FALSE(call.op == "StartSound" && call.handle == music);
      }
      EXPECT_EQ(volumes, std::vector<int>{std::max(start - f, 0)}) << "frame " << f;
    }
    EXPECT_EQ(appliedMusicVolume, 0);
    EXPECT_EQ(currentMusic, music) << "still the current music, silent";
  }
}

TEST_F(GameEndTest, GameOverLastsFiveSecondsByTheClockAtAnyRefreshRate) {
  struct Case {
    uint32_t millisPerFrame;
    int frames;  // frames shown, the last being the first with more than 5000 ms passed
  };
  for (const Case c : {Case{16, 314}, {8, 627}, {17, 296}}) {
    session.millisPerFrame = c.millisPerFrame;
    LoseGame(0);
    const Ending ending = RunUntilSceneChanges(2000);
    EXPECT_EQ(ending.frames, c.frames) << c.millisPerFrame << " ms per frame";
    EXPECT_GT(ending.elapsedMillis, 5000u);
    EXPECT_LE(ending.elapsedMillis, 5000u + c.millisPerFrame);
    EXPECT_EQ(game.scene, static_cast<int32_t>(Scene::kTitle));
  }
}

TEST_F(GameEndTest, GameClearShowsItsPictureForFiveSecondsThenTheTitle) {
  game.enemyManager.level = 1;
  game.enemyManager.shownLevel = 1;
  Enter(Scene::kGameClear);
  const auto calls = Frame();
  const auto picture = DrawsOf(calls, game.gameEnd.gameClearImage);
  ASSERT_EQ(picture.size(), 1u);
  EXPECT_EQ(picture[0].args.at(0), 118);
  EXPECT_EQ(picture[0].args.at(1), 192);
  const Ending ending = RunUntilSceneChanges(1000);
  EXPECT_GT(ending.elapsedMillis, 5000u);
  EXPECT_EQ(game.scene, static_cast<int32_t>(Scene::kTitle));
}

}  // namespace
