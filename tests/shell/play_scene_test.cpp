// The play scene's shell duties: a new game's start state, the level-up banner's course and chime,
// the battle music chosen by level, the aiming mark from the lock-on power on, and the way out to
// game over when the last ship is lost.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell_fixture.h"

namespace {

class PlaySceneTest : public ShellTest {
 protected:
  // Starts a game at level 1 with the shown level equal to it. A level above the shown one sets
  // off the level-up banner, so tests that want no banner keep the two the same.
  void StartGame() {
    game.enemyManager.startLevel = 1;
    game.enemyManager.level = 1;
    game.enemyManager.shownLevel = 1;
    Enter(Scene::kPlay);
  }
};

TEST_F(PlaySceneTest, NewGameStartsFromTheSameState) {
  // Leftovers of an earlier game are planted first, so the checks below show that entering the
  // scene replaces them and do not merely find fresh defaults. The high score comes from the top
  // ranking entry.
  savedRecord.rankScore[0] = 123456;
  game.score = 999;
  game.nameEntry.name = {1, 2, 3, 4, 5, 6, 7, 8};
  game.overlays.bannerActive = true;
  game.overlays.bannerFrames = 40;
  game.hud.pulseRising = true;
  StartGame();
  EXPECT_EQ(game.score, 0u);
  EXPECT_EQ(game.highScore, 123456u);
  // 64 is the blank glyph: a name of eight of them counts as not entered.
  for (int16_t glyph : game.nameEntry.name) EXPECT_EQ(glyph, 64);
  EXPECT_FALSE(game.overlays.bannerActive);
  EXPECT_EQ(game.overlays.bannerFrames, 0);
  EXPECT_EQ(game.overlays.bannerY, 299);
  EXPECT_FALSE(game.hud.pulseRising);
  EXPECT_EQ(game.hud.pulseAlpha, 320);
  EXPECT_EQ(game.bgShown, 0);
  EXPECT_EQ(game.bgTarget, 0);
  EXPECT_EQ(game.musicIndex, Sound::kBattleMusic1);
  // The first frame replaces whatever music played with the first battle music; no banner runs.
  const auto calls = Frame();
  EXPECT_EQ(currentMusic, soundHandles[1]);
  EXPECT_TRUE(DrawsOf(calls, game.overlays.levelUpCells[0]).empty());
  EXPECT_TRUE(DrawsOf(calls, game.overlays.levelUpCells[1]).empty());
}

TEST_F(PlaySceneTest, LevelUpBannerRisesFor101FramesWithOneChime) {
  StartGame();
  // Only the level is raised; the shown level stays at 1, and that difference starts the banner.
  game.enemyManager.level = 2;
  std::vector<int> ys;
  std::vector<int> chimeFrames;
  for (int f = 0; f < 130; ++f) {
    // Read before the frame runs, since the frame may move the counter on. Bit 1 picks the cell,
    // so the two cells alternate every two frames: counters 0 and 1 use the first, 2 and 3 the
    // second.
    const uint32_t counter = frameCounter;
    const auto calls = Frame();
    const int cell = game.overlays.levelUpCells[(counter >> 1) & 1];
    const int other = game.overlays.levelUpCells[((counter >> 1) & 1) ^ 1];
    const auto draws = DrawsOf(calls, cell);
    EXPECT_TRUE(DrawsOf(calls, other).empty()) << "frame " << f;
    if (!draws.empty()) {
      EXPECT_EQ(draws[0].args.at(0), 256);
      ys.push_back(static_cast<int>(draws[0].args.at(1)));
    }
    for (int index : Started(calls)) {
      if (index == 8) chimeFrames.push_back(f);
    }
  }
  // 130 frames are run but only 101 may draw the banner, so this also checks that it stops. It
  // climbs 1.5 a frame with the fraction dropped: 299, then 297 from 297.5, down to 299 - 150 =
  // 149.
  ASSERT_EQ(ys.size(), 101u);
  for (size_t f = 0; f < ys.size(); ++f) {
    EXPECT_EQ(ys[f], static_cast<int>(299 - 1.5 * f)) << "banner frame " << f;
  }
  EXPECT_EQ(ys.back(), 149);
  EXPECT_EQ(chimeFrames, std::vector<int>{0});
  EXPECT_EQ(game.enemyManager.shownLevel, 2) << "the fade raised the shown level";
}

TEST_F(PlaySceneTest, BattleMusicFollowsTheLevel) {
  struct Case {
    int16_t level;
    int music;
  };
  // The cases sit on both sides of each change: levels 1 to 10 share one piece, 11 to 20 the next,
  // and 21 begins the third. Both level fields are set so that no banner starts.
  for (const Case c : {Case{1, 1}, {10, 1}, {11, 17}, {20, 17}, {21, 20}, {31, 20}}) {
    StartGame();
    game.enemyManager.level = c.level;
    game.enemyManager.shownLevel = c.level;
    Frame();
    Frame();
    EXPECT_EQ(static_cast<int>(game.musicIndex), c.music) << "level " << c.level;
    EXPECT_EQ(currentMusic, soundHandles[c.music]) << "level " << c.level;
  }
}

TEST_F(PlaySceneTest, AimingMarkFromPower3000) {
  // The limit is inclusive: 2999 draws no mark and 3000 draws one.
  for (const int16_t power : {int16_t{2999}, int16_t{3000}}) {
    StartGame();
    game.player.power = power;
    const auto draws = DrawsOf(Frame(), game.overlays.aimMark);
    if (power < 3000) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    ASSERT_EQ(draws.size(), 1u);
    const MoverRecord& ship = game.player.Ship();
    // The mark follows the ship at a fixed offset, 320 right and 8 up, cut to whole pixels: a ship
    // at x 10.7 puts it at 330.
    EXPECT_EQ(draws[0].args.at(0), std::trunc(ship.x + 320.0f));
    EXPECT_EQ(draws[0].args.at(1), std::trunc(ship.y - 8.0f));
  }
}

TEST_F(PlaySceneTest, GameEndsWhenLivesFallBelowZero) {
  StartGame();
  // Zero lives still leaves the ship in flight; only a count below zero ends the game.
  game.player.lives = 0;
  Frame();
  EXPECT_EQ(game.scene, static_cast<int32_t>(Scene::kPlay)) << "the last ship still flies";
  game.player.lives = -1;
  // The clock is set just before the frame that changes the scene, so the start time must be
  // exactly this value. The game-over screen measures its five seconds from it.
  session.millis = 7000;
  Frame();
  EXPECT_EQ(game.scene, static_cast<int32_t>(Scene::kGameOver));
  EXPECT_EQ(sceneStartMillis, 7000u);
}

}  // namespace
