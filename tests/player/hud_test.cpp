// The head-up display: where the numbers' digits land, how many gauge segments fill, the pulse of
// a full gauge, the ship and bomb icons, and the frame rate only when the setting asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/game_frame.h"
#include "platform/platform.h"
#include "platform/recording/recording.h"
#include "records/save_file.h"
#include "shell/shoot_game.h"

namespace {

// Each test sets fields of a real game object, calls DrawHud and reads the result back from the
// calls the session recorded, so no pixels are compared. Pictures are told apart by handle and
// positions come from args[0] and args[1]. The recording grows until it is cleared, so a test that
// draws more than once clears it first.
class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& label : game.hud.labels) label = session.MakeImage(100, 20);
    for (auto& digit : game.hud.numbers.digits) digit = session.MakeImage(20, 20);
    game.hud.numbers.separator = session.MakeImage(20, 20);
    game.hud.gaugeSegment = session.MakeImage(4, 20);
    game.hud.shipIcon = session.MakeImage(24, 16);
    game.hud.bombIcon = session.MakeImage(24, 16);
    game.player.ResetPlayer();
    game.hud.pulseRising = false;  // as a new game leaves the pulse
    game.hud.pulseAlpha = 320;
    // The setting and the measured rate live outside the fixture, so they are set here for each
    // test; a value left by one test would otherwise reach the next.
    showFrameRate = 1;
    measuredFps = 60;
    // Drops what the setup itself recorded, so the tests see only calls made by DrawHud.
    session.Clear();
  }

  // (x, y, shown digit or 10 for the separator) of the number pictures drawn on row y.
  std::vector<std::array<int, 3>> NumberAt(int y) const {
    std::vector<std::array<int, 3>> out;
    for (const auto& call : session.Calls("DrawImage")) {
      if (call.args[1] != y) continue;
      for (int d = 0; d < 10; ++d) {
        if (call.handle == game.hud.numbers.digits[d]) out.push_back({int(call.args[0]), y, d});
      }
      if (call.handle == game.hud.numbers.separator) out.push_back({int(call.args[0]), y, 10});
    }
    return out;
  }
  // Returns copies in drawing order, so the result stays valid after a later Clear.
  std::vector<platform::RecordedCall> DrawsOf(int handle) const {
    std::vector<platform::RecordedCall> out;
    for (const auto& call : session.Calls("DrawImage")) {
      if (call.handle == handle) out.push_back(call);
    }
    return out;
  }

  // Declared before the game, so the recording backend exists when the game is built and outlives
  // it.
  platform::RecordingSession session;
  ShootGame game;
};

// Power is shown in tenths: the last digit stands behind the separator, so 3000 reads 300.0 and 1
// reads 000.1. Digits advance by 17 pixels (522, 539, 556, 573), but the one after the separator
// follows by only 5, at 578.
TEST_F(HudTest, PowerAndFrameRateDigitsLandWhereTheyShould) {
  struct Case {
    int16_t power;
    std::vector<std::array<int, 3>> expected;
  };
  const Case cases[] = {{3000, {{522, 3, 3}, {539, 3, 0}, {556, 3, 0}, {573, 3, 10}, {578, 3, 0}}},
                        {1, {{522, 3, 0}, {539, 3, 0}, {556, 3, 0}, {573, 3, 10}, {578, 3, 1}}},
                        {9999, {{522, 3, 9}, {539, 3, 9}, {556, 3, 9}, {573, 3, 10}, {578, 3, 9}}}};
  for (const Case& c : cases) {
    session.Clear();
    game.player.power = c.power;
    game.DrawHud();
    std::vector<std::array<int, 3>> power;
    // The score and the high score share row 3 with the power, so only pictures from x = 522 on
    // are compared.
    for (const auto& digit : NumberAt(3)) {
      if (digit[0] >= 522) power.push_back(digit);
    }
    EXPECT_EQ(power, c.expected) << "power " << c.power;
  }

  session.Clear();
  // One decimal is shown, so 61.02 reads 61.0, with the same steps of 17 and 5 pixels as the
  // power.
  measuredFps = 61.02f;
  game.DrawHud();
  const std::vector<std::array<int, 3>> fps{
      {57, 457, 6}, {74, 457, 1}, {91, 457, 10}, {96, 457, 0}};
  EXPECT_EQ(NumberAt(457), fps);
  ASSERT_EQ(DrawsOf(game.hud.labels[4]).size(), 1u);
  EXPECT_EQ(DrawsOf(game.hud.labels[4])[0].args[0], 3);
}

TEST_F(HudTest, NoFrameRateWithTheSettingOff) {
  showFrameRate = 0;
  measuredFps = 61.02f;
  game.DrawHud();
  EXPECT_TRUE(DrawsOf(game.hud.labels[4]).empty());
  EXPECT_TRUE(NumberAt(457).empty());
  // Counting row 3 shows that the setting removes only the frame rate: two numbers of 8 pictures
  // and the power's 4 digits with separator make 21.
  EXPECT_EQ(NumberAt(3).size(), 8u + 8u + 5u) << "score, high score and power still drawn";
}

// The count is gauge / 25 rounded down: 24 fills none, 999 fills 39 and only 1000 fills all 40.
TEST_F(HudTest, GaugeFillsOneSegmentPer25) {
  struct Case {
    int16_t gauge;
    int filled;
  };
  const Case cases[] = {{0, 0}, {24, 0}, {25, 1}, {999, 39}, {1000, 40}};
  for (const Case& c : cases) {
    session.Clear();
    game.player.gauge = c.gauge;
    game.DrawHud();
    const auto segments = DrawsOf(game.hud.gaugeSegment);
    ASSERT_EQ(segments.size(), 40u + static_cast<size_t>(c.filled)) << "gauge " << c.gauge;
    // The dark track of 40 segments is drawn first at any gauge value; the filled ones follow in
    // the list and lie over it at the same x, the last at 474 + 4 x 39 = 630.
    for (int i = 0; i < 40; ++i) {
      EXPECT_EQ(segments[static_cast<size_t>(i)].args[0], 474 + 4 * i);
      EXPECT_EQ(segments[static_cast<size_t>(i)].tint, (std::array<int, 3>{64, 64, 64}));
    }
    for (int i = 0; i < c.filled; ++i) {
      const auto& fill = segments[40 + static_cast<size_t>(i)];
      EXPECT_EQ(fill.args[0], 474 + 4 * i);
      EXPECT_EQ(fill.args[1], 28);
      // A full gauge takes the pulse tint instead of white, so its colour is left to the pulse
      // test.
      if (c.gauge < 1000) {
        EXPECT_EQ(fill.tint, (std::array<int, 3>{255, 255, 255}));
      }
    }
  }
  EXPECT_EQ(game.hud.pulseAlpha, 312) << "only the full gauge moved the blink";
}

// The pulse drops by 8 before each frame's tint is set: from 320 it gives 312 on frame 0, 256 on
// frame 7 and 248 on frame 8. It then swings between 0 and 256, 32 frames each way. Red is the
// pulse, green is 128 + pulse / 2 and blue stays 255.
TEST_F(HudTest, FullGaugePulsesIn64FrameCyclesStartingEightFramesBright) {
  game.player.gauge = 1000;
  std::vector<std::array<int, 3>> pulse;  // the tint asked for, per frame
  for (int frame = 0; frame < 200; ++frame) {
    session.Clear();
    game.DrawHud();
    const auto tints = session.Calls("SetTint");
    // Track: 40 pairs of (64, 255); then the pulse tint; then the reset to white.
    ASSERT_EQ(tints.size(), 82u);
    pulse.push_back({int(tints[80].args[0]), int(tints[80].args[1]), int(tints[80].args[2])});
  }
  for (int frame = 0; frame < 8; ++frame) {
    EXPECT_GE(pulse[frame][0], 255) << frame;
    EXPECT_GE(pulse[frame][1], 255) << frame;
  }
  // Pulse 248 gives green 128 + 124 = 252.
  EXPECT_EQ(pulse[8], (std::array<int, 3>{248, 252, 255}));
  EXPECT_EQ(pulse[39], (std::array<int, 3>{0, 128, 255})) << "the darkest point";
  EXPECT_EQ(pulse[71], (std::array<int, 3>{256, 256, 255})) << "bright for one frame a cycle";
  // The comparison starts at frame 8 because the opening descent from 320 is not part of the
  // repeating cycle.
  for (int frame = 8; frame + 64 < 200; ++frame) {
    EXPECT_EQ(pulse[frame], pulse[frame + 64]) << frame;
  }
  EXPECT_LT(pulse[70][0], 255);
  EXPECT_LT(pulse[72][0], 255);
}

// Lives can be -1 once the last ship is lost, which must draw no icon rather than a huge count.
TEST_F(HudTest, IconsForSpareShipsAndBombs) {
  struct Case {
    int16_t lives, bombs;
  };
  for (const Case c : {Case{5, 3}, Case{0, 0}, Case{-1, 1}}) {
    session.Clear();
    game.player.lives = c.lives;
    game.player.bombs = c.bombs;
    game.DrawHud();
    const auto ships = DrawsOf(game.hud.shipIcon);
    const auto bombs = DrawsOf(game.hud.bombIcon);
    ASSERT_EQ(ships.size(), static_cast<size_t>(std::max<int>(c.lives, 0)));
    ASSERT_EQ(bombs.size(), static_cast<size_t>(c.bombs));
    for (size_t i = 0; i < ships.size(); ++i) {
      // Icons sit side by side at their own width of 24, the bomb row 16 pixels (one icon height)
      // below the ships.
      EXPECT_EQ(ships[i].args[0], 24 * static_cast<int>(i));
      EXPECT_EQ(ships[i].args[1], 28);
    }
    for (size_t i = 0; i < bombs.size(); ++i) {
      EXPECT_EQ(bombs[i].args[0], 24 * static_cast<int>(i));
      EXPECT_EQ(bombs[i].args[1], 44);
    }
  }
}

}  // namespace
