// The configuration screen: range rules with and without the sound, wrapping entries, the button
// assignment's distinctness rule, reset to the start-up values, and damaged settings drawn safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "records/save_file.h"
#include "support/menu_fixture.h"

namespace {

// Runs single frames of the configuration scene on a game held by the fixture. The settings are
// globals that outlive a test, so SetUp writes every one the tests rely on; some tests call it
// again between cases.
class ConfigTest : public testing::Test {
 protected:
  MenuFixture f;
  // Bound through f, so f must stay declared above it: members are initialised in the order of
  // declaration.
  ShootGame& g = *f.game;
  void SetUp() override {
    windowMode = 9;
    musicVolume = 5;
    effectVolume = 5;
    brightness = 100;
    musicTestTrack = 0;
    showFrameRate = 1;
    actionButton1 = 16;
    actionButton2 = 32;
    actionButton3 = 64;
    settingResets = StandardSettings();
    g.EnterTitle();
    g.scene = 4;
  }
  // The frame without input comes first so that the pad bits count as a new press, even when the
  // same button was pressed just before.
  void Press(int pad) {
    f.Frame(&ShootGame::ConfigScene, 0);
    f.Frame(&ShootGame::ConfigScene, pad);
  }
  int CursorSounds() const {
    const auto played = f.EffectsPlayed();
    return static_cast<int>(std::count(played.begin(), played.end(), 14));
  }
};

TEST_F(ConfigTest, ValuesChangeWithinTheirRules) {
  struct Case {
    int16_t cursor;
    int16_t* setting;
    int16_t before;
    int pad;
    int16_t after;
    int sounds;
  };
  // Volumes and brightness stop at their limits, and a press that changes nothing makes no sound.
  // Window mode wraps within 8 to 10 and the music test within 0 to 4; brightness moves in steps
  // of 5, so 50 becomes 45.
  const Case cases[] = {
      {1, &musicVolume, 10, kPadRight, 10, 0},  {1, &musicVolume, 0, kPadLeft, 0, 0},
      {1, &musicVolume, 4, kPadRight, 5, 1},    {2, &effectVolume, 10, kPadRight, 10, 0},
      {4, &brightness, 100, kPadRight, 100, 0}, {4, &brightness, 0, kPadLeft, 0, 0},
      {4, &brightness, 50, kPadLeft, 45, 1},    {0, &windowMode, 10, kPadRight, 8, 1},
      {0, &windowMode, 8, kPadLeft, 10, 1},     {5, &musicTestTrack, 4, kPadRight, 0, 1},
      {5, &musicTestTrack, 0, kPadLeft, 4, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    g.config.cursor = c.cursor;
    *c.setting = c.before;
    // Must come after SetUp and before the press, so that the sounds counted belong to this case
    // alone.
    f.session.Clear();
    Press(c.pad);
    EXPECT_EQ(*c.setting, c.after) << "cursor " << c.cursor << " from " << c.before;
    EXPECT_EQ(CursorSounds(), c.sounds) << "cursor " << c.cursor << " from " << c.before;
  }
}

TEST_F(ConfigTest, FrameRateDisplayTogglesWithEitherKey) {
  g.config.cursor = 3;
  Press(kPadLeft);
  EXPECT_EQ(showFrameRate, 0);
  Press(kPadRight);
  EXPECT_EQ(showFrameRate, 1);
  EXPECT_EQ(CursorSounds(), 2);
}

TEST_F(ConfigTest, ButtonAssignmentIsMadeDistinct) {
  struct Case {
    std::array<int, 3> entered;
    std::array<int16_t, 3> result;
  };
  // When actions 2 and 3 are given the same button, action 2 keeps it, action 3 takes the one
  // entered for action 1, and action 1 gets the button left over: 16, 64, 64 ends as 32, 64, 16.
  // Three different buttons stay as entered, and three equal ones end as 16, 32, 64.
  const Case cases[] = {{{16, 64, 64}, {32, 64, 16}},
                        {{32, 16, 16}, {64, 16, 32}},
                        {{64, 32, 32}, {16, 32, 64}},
                        {{64, 16, 32}, {64, 16, 32}},
                        {{16, 16, 16}, {16, 32, 64}}};
  for (const Case& c : cases) {
    // The case before has changed actionButton1, which is also the button that opens the
    // assignment; this puts it back to 16.
    SetUp();
    g.config.cursor = 6;
    Press(actionButton1);
    ASSERT_TRUE(g.config.keyEditing);
    for (int pad : c.entered) Press(pad);
    f.Frame(&ShootGame::ConfigScene, 0);  // the frame after the third assignment ends it
    EXPECT_FALSE(g.config.keyEditing);
    EXPECT_EQ((std::array<int16_t, 3>{actionButton1, actionButton2, actionButton3}), c.result)
        << c.entered[0] << " " << c.entered[1] << " " << c.entered[2];
  }
}

TEST_F(ConfigTest, ResetRestoresTheButtonsOfStartUp) {
  // Differs from the standard order, so the test fails if the reset uses fixed buttons instead of
  // settingResets.
  settingResets[kActionButton1Setting] = 32;
  settingResets[kActionButton2Setting] = 64;
  settingResets[kActionButton3Setting] = 16;
  actionButton1 = 64;
  actionButton2 = 16;
  actionButton3 = 32;
  musicVolume = 9;
  g.config.cursor = 7;
  // Confirming works with the button assigned at present, here 64, not with the one the reset is
  // about to restore.
  Press(actionButton1);
  EXPECT_EQ(actionButton1, 32);
  EXPECT_EQ(actionButton3, 16);
  EXPECT_EQ(musicVolume, 5);
  EXPECT_EQ(brightness, 100);
}

TEST_F(ConfigTest, UpFromTheFirstEntrySelectsResetLowerDown) {
  Press(kPadUp);
  EXPECT_EQ(g.config.cursor, 7);
  f.session.Clear();
  f.Frame(&ShootGame::ConfigScene, 0);
  const auto arrow = f.Draws(g.config.cursorMark);
  ASSERT_EQ(arrow.size(), 1u);
  // Rows 0 to 6 put the mark at 110 + 32 * row, which would give 334 for row 7. The three button
  // rows lie between, so it stands at 430, 5 above the label at 435 as on the other rows.
  EXPECT_EQ(arrow[0].args[1], 430);
}

// Every picture of the screen where it belongs and in the order it is drawn, with the standard
// settings: the labels, then each value (the per-cent sign after the brightness), then the caption
// and button of each action; the cursor mark and, during the assignment, its mark beside the
// action being assigned.
TEST_F(ConfigTest, DrawsEveryRowInItsPlace) {
  struct Draw {
    int glyph;  // -1: the cursor mark
    int x, y;
    bool operator==(const Draw&) const = default;
  };
  // Keeps the draws in call order and skips every handle that is neither the cursor mark nor one
  // of the 54 glyphs, so other pictures do not disturb the comparison.
  auto drawn = [&] {
    std::vector<Draw> draws;
    for (const auto& call : f.session.Calls("DrawImage")) {
      const int glyph = call.handle - kConfigGlyphBase;
      const int x = static_cast<int>(call.args[0]), y = static_cast<int>(call.args[1]);
      if (call.handle == g.config.cursorMark) draws.push_back({-1, x, y});
      if (glyph >= 0 && glyph < 54) draws.push_back({glyph, x, y});
    }
    return draws;
  };
  // clang-format off
  const std::vector<Draw> screen = {
      {-1, 57, 110},                                                    // cursor on the first row
      {0, 89, 115},   {1, 89, 147},   {2, 89, 179},   {3, 89, 211},   // labels
      {4, 89, 243},   {5, 89, 275},   {6, 89, 307},   {7, 89, 435},
      {9, 249, 115},  {19, 249, 147}, {19, 249, 179}, {11, 249, 211},  // 9, 5, 5, on
      {42, 249, 243}, {13, 290, 243}, {43, 249, 275},                  // 100 %, the title music
      {48, 121, 339}, {51, 281, 339}, {49, 121, 371}, {52, 281, 371},  // Z, X, C
      {50, 121, 403}, {53, 281, 403},
  };
  // clang-format on
  f.session.Clear();
  f.Frame(&ShootGame::ConfigScene, 0);
  EXPECT_EQ(drawn(), screen);

  g.config.cursor = 6;
  Press(actionButton1);
  Press(32);
  ASSERT_TRUE(g.config.keyEditing);
  f.session.Clear();
  f.Frame(&ShootGame::ConfigScene, 0);
  std::vector<Draw> assigning = screen;
  // Row 6: 110 + 6 * 32 = 302.
  assigning[0] = {-1, 57, 302};
  // Entry 19, the second action's button, is still X as well: a button may stand twice while the
  // assignment runs, and is made distinct when it ends.
  assigning[17] = {52, 281, 339};  // the first action now on X
  // The mark has moved on to the second action, whose caption is at 371, and is drawn last.
  assigning.push_back({-1, 89, 369});
  EXPECT_EQ(drawn(), assigning);
}

TEST_F(ConfigTest, DamagedSettingsDrawNoValuePictureAndAreCorrected) {
  windowMode = 300;
  musicVolume = -7;
  effectVolume = 999;
  brightness = 12345;
  showFrameRate = 7;
  actionButton2 = 5;
  f.Frame(&ShootGame::ConfigScene, 0);
  for (const auto& call : f.session.Calls("DrawImage")) {
    EXPECT_TRUE(call.handle >= 0) << "never a handle from past a table";
    const int glyph = call.handle - kConfigGlyphBase;
    // Values are drawn at x = 249. The music test track is still a valid 0, so its picture is the
    // one allowed there.
    if (glyph >= 0 && glyph < 54 && glyph != 43 && call.args[0] == 249) {  // 43: music test 0
      ADD_FAILURE() << "value picture " << glyph << " drawn for a damaged setting";
    }
  }
  // Window mode falls back to 8 even from above its range, while the volumes and the brightness go
  // to the nearer limit.
  EXPECT_EQ(windowMode, 8);
  EXPECT_EQ(musicVolume, 0);
  EXPECT_EQ(effectVolume, 10);
  EXPECT_EQ(brightness, 100);
}

}  // namespace
