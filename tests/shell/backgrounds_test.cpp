// The background fade frame by frame, in the menus (the caller switches) and in play (the level
// numbers drive it and the shown level advances), and the bomb and hyper flashes over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shell_fixture.h"

namespace {

// The calls of one BackgroundCrossfade.
std::vector<platform::RecordedCall> Crossfade(platform::RecordingSession& session, ShootGame& game,
                                              CrossfadeMode mode) {
  session.Clear();
  game.BackgroundCrossfade(mode);
  return session.calls;
}

TEST_F(ShellTest, MenuFadeRisesBy15AndCompletesInFrame18) {
  game.bgShown = 10;
  game.bgTarget = 11;
  game.bgFadeAlpha = 0;
  const int picture = game.backgrounds[11];
  for (int f = 1; f <= 17; ++f) {
    const auto draws = DrawsOf(Crossfade(session, game, CrossfadeMode::kMenu), picture);
    ASSERT_EQ(draws.size(), 1u) << "frame " << f;
    EXPECT_EQ(draws[0].blendMode, 1);
    EXPECT_EQ(draws[0].blendParam, 15 * (f - 1)) << "frame " << f;
    EXPECT_EQ(draws[0].args.at(2), 0) << "drawn opaque, blended by opacity";
  }
  EXPECT_EQ(game.bgFadeAlpha, 255);
  // A caller that does not switch keeps the new picture at full opacity, counting no further.
  for (int f = 0; f < 3; ++f) {
    const auto draws = DrawsOf(Crossfade(session, game, CrossfadeMode::kMenu), picture);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].blendParam, 255);
    EXPECT_EQ(game.bgFadeAlpha, 255);
  }
  // The caller switches in frame 18: one opaque draw, then the fade is over.
  game.bgShown = 11;
  EXPECT_EQ(DrawsOf(Crossfade(session, game, CrossfadeMode::kMenu), picture).size(), 1u);
  EXPECT_EQ(game.bgFadeAlpha, 0);
  EXPECT_TRUE(Crossfade(session, game, CrossfadeMode::kMenu).empty())
      << "nothing to draw once shown";
}

TEST_F(ShellTest, PlayFadeFollowsTheLevelAndAdvancesTheShownLevel) {
  struct Case {
    int16_t from, to;  // levels
    int oldPicture, newPicture;
  };
  for (const Case c : {Case{1, 2, 0, 1}, {10, 11, 9, 0}, {30, 31, 9, 0}}) {
    game.enemyManager.shownLevel = c.from;
    game.enemyManager.level = c.to;
    game.bgFadeAlpha = 0;
    const int picture = game.backgrounds[c.newPicture];
    for (int f = 1; f <= 17; ++f) {
      const auto draws = DrawsOf(Crossfade(session, game, CrossfadeMode::kPlay), picture);
      ASSERT_EQ(draws.size(), 1u) << c.to << " frame " << f;
      EXPECT_EQ(draws[0].blendParam, 15 * (f - 1));
      EXPECT_EQ(game.bgShown, c.oldPicture);
      EXPECT_EQ(game.enemyManager.shownLevel, c.from);
    }
    const auto switchFrame = DrawsOf(Crossfade(session, game, CrossfadeMode::kPlay), picture);
    ASSERT_EQ(switchFrame.size(), 1u);
    EXPECT_EQ(switchFrame[0].blendParam, 255);
    EXPECT_EQ(game.enemyManager.shownLevel, c.to) << "raised in frame 18";
    EXPECT_EQ(game.bgShown, c.newPicture);
    EXPECT_EQ(game.bgFadeAlpha, 0);
    EXPECT_TRUE(Crossfade(session, game, CrossfadeMode::kPlay).empty());
  }
}

TEST_F(ShellTest, FlashesCoverTheScreenAtThePlayersOpacities) {
  struct Case {
    bool bomb;
    int16_t bombFlash;
    bool hyper;
    int16_t hyperGlow;
    std::vector<int> boxOpacities;  // in drawing order: bomb, then hyper
  };
  const Case cases[] = {
      {false, 0, false, 0, {}},
      {true, 96, false, 0, {96}},
      {false, 0, true, 255, {63}},
      {false, 0, true, 3, {0}},
      {true, 40, true, 100, {40, 25}},
      {false, 96, false, 255, {}},  // values without the flags draw nothing
  };
  for (const Case& c : cases) {
    game.bgShown = game.bgTarget = 10;
    game.bgFadeAlpha = 0;
    game.player.bombActive = c.bomb;
    game.player.bombFlash = c.bombFlash;
    game.player.hyperActive = c.hyper;
    game.player.hyperGlow = c.hyperGlow;
    const auto calls = Crossfade(session, game, CrossfadeMode::kMenu);
    std::vector<int> opacities;
    for (const auto& call : calls) {
      if (call.op != "FillBox") continue;
      EXPECT_EQ(call.args.at(0), 0);
      EXPECT_EQ(call.args.at(1), 0);
      EXPECT_EQ(call.args.at(2), 640);
      EXPECT_EQ(call.args.at(3), 480);
      EXPECT_EQ(call.blendMode, 1);
      const uint32_t colour = static_cast<uint32_t>(call.args.at(4));
      EXPECT_EQ(colour,
                opacities.empty() && c.bomb ? MakeColor(180, 5, 0) : MakeColor(0, 128, 255));
      opacities.push_back(call.blendParam);
    }
    EXPECT_EQ(opacities, c.boxOpacities);
    EXPECT_EQ(game.bgFadeAlpha, 0) << "no fade runs";
  }
}

}  // namespace
