// The logo's chime and length, the title menu's input rule (a held key acts once, keys pressed
// together match nothing, the cursor wraps), the fade to the quit picture before the program ends,
// and the grade a score earns when name entry begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "shell_fixture.h"

namespace {

// The count is taken before it is raised, so a sound started in the first frame is noted as frame
// 0. The cap of 1000 ends the loop if the scene never changes, and the frame count then fails the
// test instead of hanging it.
TEST_F(ShellTest, LogoChimesOnceInItsFirstFrameAndGivesWayAfter280Frames) {
  Enter(Scene::kLogo);
  std::vector<int> chimeFrames;
  int frames = 0;
  while (game.scene == static_cast<int32_t>(Scene::kLogo) && frames < 1000) {
    for (int index : Started(Frame())) {
      if (index == 23) chimeFrames.push_back(frames);
    }
    ++frames;
  }
  EXPECT_EQ(chimeFrames, std::vector<int>{0});
  EXPECT_EQ(frames, 280);
  EXPECT_EQ(game.scene, static_cast<int32_t>(Scene::kTitle));
  EXPECT_EQ(game.title.state, 4) << "the title was entered through its hook";
}

// The logo's blend parameter climbs by 3 a frame to 360 at frame 120, then falls by 3 a frame. It
// runs past both ends of 0 to 255, so the values are clamped before they are compared: frame 156
// gives 360 - 3 x 36 = 252, and frame 279 gives 360 - 3 x 159 = -117, seen as 0.
TEST_F(ShellTest, LogoOpacityRisesThenFalls) {
  Enter(Scene::kLogo);
  std::vector<int> opacities;
  for (int f = 0; f < 280; ++f) {
    const auto draws = DrawsOf(Frame(), game.logo.image);
    ASSERT_EQ(draws.size(), 1u);
    opacities.push_back(std::clamp(draws[0].blendParam, 0, 255));  // as the platform clamps
  }
  EXPECT_EQ(opacities[0], 0);
  EXPECT_EQ(opacities[85], 255);   // 3 x 85
  EXPECT_EQ(opacities[120], 255);  // 360, the peak
  EXPECT_EQ(opacities[155], 255);  // 360 - 3 x 35 = 255
  EXPECT_EQ(opacities[156], 252);
  EXPECT_EQ(opacities[240], 0);  // 0 on the way down, then invisible below
  EXPECT_EQ(opacities[279], 0);
}

// One run of the title: the state and cursor to start from, the pad for each frame, and where both
// must stand afterwards. Confirming in the menu sets the state to the number of the entry under
// the cursor, so an end state of 1 or 2 means that entry was chosen.
struct TitleCase {
  std::string name;
  int16_t startState;  // 4 prompt, 5 menu
  int16_t startCursor;
  std::vector<int> pads;  // one per frame, from the first title frame on
  int16_t endState;
  int16_t endCursor;
};

TEST_F(ShellTest, TitleInputRule) {
  constexpr int kZ = kPadButton1;
  // Most rows begin with a 0 because the first title frame never acts; without it the press under
  // test would be ignored. The rows with 0 between two presses show that a key must be let go
  // before it counts again.
  const TitleCase cases[] = {
      {"confirm held from entry does nothing", 4, 0, {kZ, kZ, kZ, kZ}, 4, 0},
      {"held confirm acts once released for a frame", 4, 0, {kZ, kZ, 0, kZ}, 5, 0},
      {"first frame never acts", 4, 0, {kZ}, 4, 0},
      {"confirm on the prompt opens the menu at entry 0", 4, 0, {0, kZ}, 5, 0},
      {"holding down moves one step", 5, 0, {0, kPadDown, kPadDown, kPadDown, kPadDown}, 5, 1},
      {"down, release, down moves two", 5, 0, {0, kPadDown, 0, kPadDown}, 5, 2},
      {"up at entry 0 wraps to 3", 5, 0, {0, kPadUp}, 5, 3},
      {"down at entry 3 wraps to 0", 5, 3, {0, kPadDown}, 5, 0},
      {"up and down together do nothing", 5, 1, {0, kPadUp | kPadDown}, 5, 1},
      {"confirm with a direction does nothing", 5, 1, {0, kZ | kPadDown}, 5, 1},
      {"confirm at ranking chooses it", 5, 1, {0, kZ}, 1, 1},
      {"confirm at configuration chooses it", 5, 2, {0, kZ}, 2, 2},
      {"a key other than confirm does nothing", 4, 0, {0, kPadButton2}, 4, 0},
  };
  for (const TitleCase& c : cases) {
    // Entering the scene puts the title at its prompt, so the state and cursor of the case are set
    // after it, not before.
    Enter(Scene::kTitle);
    game.title.state = c.startState;
    game.title.cursor = c.startCursor;
    for (int pad : c.pads) Frame(pad);
    EXPECT_EQ(game.title.state, c.endState) << c.name;
    EXPECT_EQ(game.title.cursor, c.endCursor) << c.name;
  }
}

TEST_F(ShellTest, TitleCursorMovesPlayTheCursorSoundAndConfirmItsOwn) {
  Enter(Scene::kTitle);
  game.title.state = 5;
  Frame(0);
  EXPECT_EQ(Started(Frame(kPadDown)), std::vector<int>{14});
  // The idle frame lets go of down, so the confirm that follows is a new press on its own.
  Frame(0);
  EXPECT_EQ(Started(Frame(kPadButton1)), std::vector<int>{13});
}

// Two separate presses are needed: the first only opens the menu, at entry 0, and the second takes
// that entry and changes the scene within the same frame.
TEST_F(ShellTest, ConfirmAtStartBeginsAGame) {
  Enter(Scene::kTitle);
  Frame(0);
  Frame(kPadButton1);  // prompt -> menu
  Frame(0);
  Frame(kPadButton1);  // start
  EXPECT_EQ(game.scene, static_cast<int32_t>(Scene::kPlay));
}

TEST_F(ShellTest, QuitFadesToTheQuitPictureOver17FramesThenEnds) {
  Enter(Scene::kTitle);
  game.title.state = 5;
  game.title.cursor = 3;
  Frame(0);
  Frame(kPadButton1);
  ASSERT_EQ(game.title.state, 3);
  const int quitPicture = game.backgrounds[13];
  // The opacity rises by 15 a frame from 0, so the 17th fade frame draws at 15 x 16 = 240. The
  // next frame reaches 15 x 17 = 255, and only there is the quit requested.
  for (int f = 1; f <= 17; ++f) {
    const auto draws = DrawsOf(Frame(), quitPicture);
    ASSERT_EQ(draws.size(), 1u) << "fade frame " << f;
    EXPECT_EQ(draws[0].blendMode, 1);
    EXPECT_EQ(draws[0].blendParam, 15 * (f - 1)) << "fade frame " << f;
    EXPECT_FALSE(game.quitRequested) << "fade frame " << f;
  }
  const auto last = DrawsOf(Frame(), quitPicture);
  EXPECT_TRUE(game.quitRequested) << "the switch comes in frame 18";
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].blendParam, 255);
}

TEST_F(ShellTest, TitleStaysResponsiveAfterALongIdleSpell) {
  Enter(Scene::kTitle);
  // 33000 idle frames go past 32767, the largest int16_t, so a signed 16-bit count of them would
  // have wrapped. The scene is called directly here, with the pad set by hand.
  for (int f = 0; f < 33000; ++f) {
    session.pad = 0;
    game.TitleScene();
    if (f % 1000 == 0) session.Clear();
  }
  Frame(kPadButton1);
  EXPECT_EQ(game.title.state, 5);
}

TEST_F(ShellTest, GradeCodeCountsTheThresholdsTheScoreExceeds) {
  struct Case {
    uint32_t score;
    int32_t grade;
  };
  // The grade is 124 plus one for each threshold the score is strictly above: 20000 stays at 124
  // and 20001 gives 125. The top is 138, fourteen steps up. The last score does not fit a signed
  // 32-bit number, so a signed comparison would grade it as negative.
  const Case cases[] = {{0, 124},      {20000, 124},  {20001, 125},
                        {50001, 126},  {350000, 129}, {350001, 130},
                        {900000, 137}, {900001, 138}, {4000000000u, 138}};
  for (const Case& c : cases) {
    // The grade is worked out on entering name entry, so the score has to be in place first.
    game.score = c.score;
    Enter(Scene::kNameEntry);
    EXPECT_EQ(game.nameEntry.grade, c.grade) << c.score;
  }
}

}  // namespace
