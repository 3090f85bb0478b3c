// Placement of the 640 x 480 screen in the window or on a full-screen display: aspect kept with
// black borders; sharp: whole scale factors where one fits, smooth scaling below the screen's
// size; fit: the largest smooth fit.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/sdl/screen_fit.h"

namespace {

TEST(ScreenFit, LetterboxedByWholeFactorsWhereTheyFit) {
  struct Case {
    int outputWidth, outputHeight;
    platform::ScreenPlacement expected;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480, true}},        // the normal window
      {480, 360, {0, 0, 480, 360, false}},       // the three-quarter window
      {1920, 1080, {320, 60, 1280, 960, true}},  // full HD: twice, black borders all round
      {1024, 768, {192, 144, 640, 480, true}},   // 1.6 fits once
      {2560, 1440, {320, 0, 1920, 1440, true}},  // three times: the height decides
      {600, 400, {33, 0, 533, 400, false}},      // smaller than the screen: smooth, aspect kept
      {1280, 960, {0, 0, 1280, 960, true}},      // a window sized to twice the screen
      {1000, 700, {180, 110, 640, 480, true}},   // once, with bars
  };
  for (const Case& c : cases) {
    const auto got = platform::FitScreen(c.outputWidth, c.outputHeight);
    EXPECT_EQ(std::tie(got.x, got.y, got.width, got.height, got.sharp),
              std::tie(c.expected.x, c.expected.y, c.expected.width, c.expected.height,
                       c.expected.sharp))
        << c.outputWidth << "x" << c.outputHeight;
  }
}

TEST(ScreenFit, FitFillsAsMuchAsTheAspectAllowsAndIsSmooth) {
  struct Case {
    int outputWidth, outputHeight;
    platform::ScreenPlacement expected;
  };
  const Case cases[] = {
      {1000, 700, {33, 0, 933, 700, false}},
      {1280, 960, {0, 0, 1280, 960, false}},
      {1920, 1080, {240, 0, 1440, 1080, false}},
      {480, 360, {0, 0, 480, 360, false}},
  };
  for (const Case& c : cases) {
    const auto got = platform::FitScreen(c.outputWidth, c.outputHeight, 640, 480, false);
    EXPECT_EQ(std::tie(got.x, got.y, got.width, got.height, got.sharp),
              std::tie(c.expected.x, c.expected.y, c.expected.width, c.expected.height,
                       c.expected.sharp))
        << c.outputWidth << "x" << c.outputHeight;
  }
}

}  // namespace
