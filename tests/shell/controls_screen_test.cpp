// The controls screen: K on the title reaches it and the second button leaves it; an action's row
// takes the next key or button pressed (swapping it with the action that had it, saying so), the
// controller's B gives up; the laser, ripple and bomb rows follow the configuration screen's
// button assignment; options change with left and right; the menu keys act whatever is bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell_fixture.h"

namespace {

class ControlsScreenTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ResetBindings();
    ChangeOptions(PlayerOptions{});
  }
  void TearDown() override {
    ResetBindings();
    ChangeOptions(PlayerOptions{});
    session.menuKeys = 0;
    ShellTest::TearDown();
  }
  // A press after a frame without input, as the menus want it.
  void Press(int pad, int menuKeys = 0) {
    Frame(0);
    session.menuKeys = menuKeys;
    Frame(pad);
    session.menuKeys = 0;
  }
  void Open() {
    Enter(Scene::kControls);
    Frame(0);
  }
  // Down from the first row to the given one.
  void GoTo(int row) {
    for (int r = 0; r < row; ++r) Press(kPadDown);
    ASSERT_EQ(game.controls.cursor, row);
  }
  bool Drew(const std::vector<platform::RecordedCall>& calls, const std::string& text) {
    for (const auto& call : calls) {
      if (call.op == "DrawTextWithFont" && call.text == text) return true;
    }
    return false;
  }
  static constexpr int kLaserRow = 4, kRippleRow = 5, kResetRow = 8, kScalingRow = 9;
};

TEST_F(ControlsScreenTest, KFromTheTitleAndTheSecondButtonBack) {
  Enter(Scene::kTitle);
  Frame(0);
  session.controlsDown = true;
  Frame(0);
  session.controlsDown = false;
  for (int f = 0; f < 40 && game.scene != int32_t(Scene::kControls); ++f) Frame(0);
  ASSERT_EQ(game.scene, int32_t(Scene::kControls));
  const auto calls = Frame(0);
  EXPECT_TRUE(Drew(calls, "LASER"));
  EXPECT_TRUE(Drew(calls, "Z"));
  EXPECT_TRUE(Drew(calls, "UP, KEYPAD 8, W"));
  EXPECT_TRUE(Drew(calls, "DPUP"));
  EXPECT_TRUE(Drew(calls, "< SHARP >"));
  Press(kPadButton2);
  for (int f = 0; f < 40 && game.scene == int32_t(Scene::kControls); ++f) Frame(0);
  EXPECT_EQ(game.scene, int32_t(Scene::kTitle));
}

TEST_F(ControlsScreenTest, ARowTakesTheNextKeySwappingAndSayingSo) {
  Open();
  GoTo(kLaserRow);
  Press(kPadButton1);
  ASSERT_TRUE(game.controls.capturing);
  // Nothing pressed yet: the capture waits, and the screen says what it waits for.
  EXPECT_TRUE(Drew(Frame(0), "PRESS THE NEW KEY OR BUTTON FOR LASER"));
  session.capture = CapturedInput{CapturedInput::Kind::kKey, 0, "Space"};
  Frame(0);
  EXPECT_FALSE(game.controls.capturing);
  EXPECT_EQ(game.controls.said, "SPACE NOW ON LASER");
  EXPECT_EQ(BoundKeyName(kPadButton1), "Space");
  EXPECT_EQ(BindingOf(Control::kButton1).keys, std::vector<std::string>{"Space"});

  // X, the ripple's, pressed for the laser: the ripple gets the laser's Space.
  Press(kPadButton1);
  ASSERT_TRUE(game.controls.capturing);
  Frame(kPadButton2);  // the headless capture: a pad bit going down is today's key for it
  EXPECT_EQ(game.controls.said, "X WAS ON RIPPLE: THE TWO SWAPPED");
  EXPECT_EQ(BindingOf(Control::kButton1).keys, std::vector<std::string>{"X"});
  EXPECT_EQ(BindingOf(Control::kButton2).keys, std::vector<std::string>{"Space"});

  // A controller's button for the ripple; B cancels and is never taken.
  Open();
  GoTo(kRippleRow);
  Press(kPadButton1);
  ASSERT_TRUE(game.controls.capturing);
  session.menuKeys = kMenuBack;
  Frame(0);
  session.menuKeys = 0;
  EXPECT_FALSE(game.controls.capturing);
  EXPECT_EQ(game.controls.said, "NOTHING CHANGED");
  EXPECT_EQ(BindingOf(Control::kButton2).keys, std::vector<std::string>{"Space"});
  Press(kPadButton1);
  session.capture = CapturedInput{CapturedInput::Kind::kButton, 3, "Y"};
  Frame(0);
  EXPECT_EQ(BindingOf(Control::kButton2).button, "Y");

  // Reset: every default back.
  Open();
  GoTo(kResetRow);
  Press(kPadButton1);
  EXPECT_EQ(BoundKeyName(kPadButton1), "Z");
  EXPECT_EQ(BindingOf(Control::kButton2).keys, std::vector<std::string>{"X"});
  EXPECT_EQ(BindingOf(Control::kButton2).button, "B");
}

TEST_F(ControlsScreenTest, TheActionRowsFollowTheButtonAssignment) {
  actionButton1 = kPadButton2;  // the configuration screen's swap: the laser fires with X
  actionButton2 = kPadButton1;
  Open();
  GoTo(kLaserRow);
  Press(actionButton1);
  ASSERT_TRUE(game.controls.capturing);
  session.capture = CapturedInput{CapturedInput::Kind::kKey, 0, "Space"};
  Frame(0);
  EXPECT_EQ(BoundKeyName(kPadButton2), "Space") << "the key of the button that fires the laser";
  EXPECT_EQ(BoundKeyName(kPadButton1), "Z");
}

TEST_F(ControlsScreenTest, OptionsChangeWithLeftAndRightAndAtOnce) {
  Open();
  GoTo(kScalingRow);
  Press(kPadRight);
  EXPECT_EQ(CurrentOptions().scaling, ScreenScaling::kFit);
  Press(kPadRight);
  EXPECT_EQ(CurrentOptions().scaling, ScreenScaling::kSharpFit);
  EXPECT_TRUE(Drew(Frame(0), "< SHARP FIT >"));
  Press(kPadRight);
  EXPECT_EQ(CurrentOptions().scaling, ScreenScaling::kSharp);
  Press(kPadLeft);
  EXPECT_EQ(CurrentOptions().scaling, ScreenScaling::kSharpFit);
  Press(kPadDown);
  Press(kPadButton1);  // the first button steps on too
  EXPECT_FALSE(CurrentOptions().lowInputLatency);
  Press(kPadDown);
  Press(kPadLeft);
  EXPECT_FALSE(CurrentOptions().pauseOnFocusLoss);
  Press(kPadDown);
  Press(kPadRight);
  EXPECT_TRUE(CurrentOptions().reduceFlashing);
}

// Return and a controller's A confirm, and its B goes back, on the menus whatever the button
// assignment: after the swap the first button is X, yet Return still confirms.
TEST_F(ControlsScreenTest, TheMenuKeysConfirmAndGoBackAfterTheSwap) {
  actionButton1 = kPadButton2;
  actionButton2 = kPadButton1;
  Enter(Scene::kTitle);
  ASSERT_EQ(game.title.state, 4);
  Press(0, kMenuConfirm);  // Return: the prompt opens the menu
  EXPECT_EQ(game.title.state, 5);
  Open();
  GoTo(kLaserRow);
  Press(0, kMenuConfirm);  // A
  EXPECT_TRUE(game.controls.capturing);
  session.capture = CapturedInput{CapturedInput::Kind::kCancelled, 0, ""};
  Frame(0);
  Press(0, kMenuBack);  // B
  EXPECT_TRUE(game.controls.leaving);
}

}  // namespace
