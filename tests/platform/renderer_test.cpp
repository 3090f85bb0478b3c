// The software renderer on small fixtures: blend arithmetic on known pixels, transparency by key
// colour and by alpha, tint, clipping at every edge, turned, stretched and quad drawings, and
// coordinates that must never reach outside the framebuffer or the picture.
#include "platform/render/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/media/image_store.h"

namespace platform {
namespace {

uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
int Red(uint32_t p) { return int(p >> 16) & 255; }
int Green(uint32_t p) { return int(p >> 8) & 255; }
int Blue(uint32_t p) { return int(p) & 255; }

// Each channel within one step of the expected value (rounding of x / 255 may differ by one).
::testing::AssertionResult Near(uint32_t actual, uint32_t expected) {
  if ((actual >> 24) == 255 && std::abs(Red(actual) - Red(expected)) <= 1 &&
      std::abs(Green(actual) - Green(expected)) <= 1 &&
      std::abs(Blue(actual) - Blue(expected)) <= 1) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << std::hex << "got 0x" << actual << ", expected 0x" << expected;
}

class RendererTest : public ::testing::Test {
 protected:
  // A picture of straight ARGB pixels, row by row.
  const ImageView& Picture(int width, int height, std::vector<uint32_t> argb,
                           Transparency kind = Transparency::kAlpha) {
    return *store.Get(store.Create(width, height, argb, kind));
  }
  // A picture of one pixel repeated: wide enough for the four-pixel kernels and their tail.
  const ImageView& Solid(uint32_t argb, int width = 7, int height = 1) {
    return Picture(width, height, std::vector<uint32_t>(size_t(width) * height, argb));
  }
  void Background(uint32_t colour) {
    renderer.SetBlend(0, 0);
    renderer.FillBox(0, 0, kScreenWidth, kScreenHeight, colour, 1);
  }
  int CountNot(uint32_t colour) {
    int n = 0;
    for (uint32_t p : renderer.Pixels()) n += p != colour;
    return n;
  }

  Renderer renderer;
  ImageStore store;
};

TEST_F(RendererTest, BlendModesFollowTheirArithmetic) {
  struct Case {
    const char* name;
    int mode, param;
    uint32_t background;  // opaque RGB
    uint32_t source;      // straight ARGB of the picture
    uint32_t expected;
  };
  const Case cases[] = {
      {"none, opaque source replaces", 0, 0, Rgb(9, 9, 9), 0xFF0A141Eu, Rgb(10, 20, 30)},
      {"none, half alpha mixes", 0, 0, Rgb(0, 0, 200), 0x80FF0000u, Rgb(128, 0, 100)},
      {"alpha 128 of opaque white over black", 1, 128, Rgb(0, 0, 0), 0xFFFFFFFFu,
       Rgb(128, 128, 128)},
      {"alpha 128 times source alpha 128", 1, 128, Rgb(0, 0, 0), 0x80FFFFFFu, Rgb(64, 64, 64)},
      {"alpha 64 over white", 1, 64, Rgb(255, 255, 255), 0xFF000000u, Rgb(191, 191, 191)},
      {"alpha 300 clamps to opaque", 1, 300, Rgb(1, 2, 3), 0xFF646464u, Rgb(100, 100, 100)},
      {"alpha 0 draws nothing", 1, 0, Rgb(1, 2, 3), 0xFF646464u, Rgb(1, 2, 3)},
      {"alpha -5 draws nothing", 1, -5, Rgb(1, 2, 3), 0xFF646464u, Rgb(1, 2, 3)},
      {"additive saturates", 2, 255, Rgb(200, 50, 0), 0xFF646464u, Rgb(255, 150, 100)},
      {"additive at half strength", 2, 128, Rgb(10, 10, 10), 0xFFC8C8C8u, Rgb(110, 110, 110)},
      {"additive weighs source alpha", 2, 255, Rgb(10, 10, 10), 0x80C8C8C8u, Rgb(110, 110, 110)},
      {"additive adds nothing where alpha is 0", 2, 255, Rgb(10, 20, 30), 0x00FFFFFFu,
       Rgb(10, 20, 30)},
      {"subtractive floors at 0", 3, 255, Rgb(50, 150, 250), 0xFF646464u, Rgb(0, 50, 150)},
      {"subtractive at half strength", 3, 128, Rgb(150, 150, 150), 0xFFC8C8C8u, Rgb(50, 50, 50)},
      {"unknown mode draws as none", 7, 99, Rgb(0, 0, 0), 0xFF0A141Eu, Rgb(10, 20, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Background(c.background);
    const ImageView& picture = Solid(c.source);
    renderer.SetBlend(c.mode, c.param);
    renderer.DrawImage(10, 10, picture, 1);
    for (int x = 10; x < 17; ++x) EXPECT_TRUE(Near(renderer.Pixel(x, 10), c.expected)) << x;
    EXPECT_EQ(renderer.Pixel(17, 10), c.background);
    // A box of the source's colour blends by the same rule as an opaque picture.
    if ((c.source >> 24) == 255) {
      Background(c.background);
      renderer.SetBlend(c.mode, c.param);
      renderer.FillBox(10, 10, 17, 11, c.source, 1);
      for (int x = 10; x < 17; ++x) EXPECT_TRUE(Near(renderer.Pixel(x, 10), c.expected)) << x;
    }
  }
}

TEST_F(RendererTest, KeyColourAndAlphaLeaveOutTransparentPixels) {
  const uint32_t white = 0xFFFFFFFFu;
  // Key colour: pure black is transparent, near-black is not; any given alpha is ignored.
  const ImageView& keyed =
      Picture(4, 1, {0xFF000000u, 0x00010101u, white, 0x00000000u}, Transparency::kKeyColour);
  // Alpha: 0 is left out, 255 drawn, whatever the colour bytes of the transparent pixel.
  const ImageView& alpha = Picture(4, 1, {0x00FFFFFFu, 0xFF010101u, white, 0x00000000u});
  for (const ImageView* view : {&keyed, &alpha}) {
    Background(Rgb(0, 0, 200));
    renderer.DrawImage(0, 0, *view, 1);
    EXPECT_EQ(renderer.Pixel(0, 0), Rgb(0, 0, 200));
    EXPECT_EQ(renderer.Pixel(1, 0), Rgb(1, 1, 1));
    EXPECT_EQ(renderer.Pixel(2, 0), white);
    EXPECT_EQ(renderer.Pixel(3, 0), Rgb(0, 0, 200));
    // transparent 0: the whole rectangle, transparent pixels as black.
    renderer.DrawImage(0, 0, *view, 0);
    EXPECT_EQ(renderer.Pixel(0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(renderer.Pixel(3, 0), Rgb(0, 0, 0));
  }
  // An opaque picture draws every pixel, black included.
  Background(Rgb(0, 0, 200));
  renderer.DrawImage(0, 0, Picture(2, 1, {0x00000000u, white}, Transparency::kOpaque), 1);
  EXPECT_EQ(renderer.Pixel(0, 0), Rgb(0, 0, 0));
}

TEST_F(RendererTest, TintMultipliesEachChannelAndClamps) {
  const ImageView& white = Solid(0xFFFFFFFFu);
  const ImageView& halfWhite = Solid(0x80FFFFFFu);
  struct Case {
    int r, g, b, mode, param;
    const ImageView* picture;
    uint32_t expected;  // over black
  } cases[] = {
      {255, 0, 0, 0, 0, &white, Rgb(255, 0, 0)},
      {64, 64, 64, 0, 0, &white, Rgb(64, 64, 64)},
      {300, -1, 128, 0, 0, &white, Rgb(255, 0, 128)},
      {255, 255, 255, 0, 0, &white, Rgb(255, 255, 255)},
      {128, 255, 0, 0, 0, &halfWhite, Rgb(64, 128, 0)},
      {128, 255, 0, 1, 128, &white, Rgb(64, 128, 0)},
      {128, 255, 0, 2, 255, &white, Rgb(128, 255, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b << " mode " << c.mode);
    Background(Rgb(0, 0, 0));
    renderer.SetTint(c.r, c.g, c.b);
    renderer.SetBlend(c.mode, c.param);
    renderer.DrawImage(0, 0, *c.picture, 1);
    for (int x = 0; x < 7; ++x) EXPECT_TRUE(Near(renderer.Pixel(x, 0), c.expected));
    renderer.SetTint(255, 255, 255);
  }
}

TEST_F(RendererTest, ClipsAtEveryEdge) {
  const ImageView& square = Solid(0xFFFFFFFFu, 4, 4);
  struct Case {
    int x, y;
    int visible;  // pixels that land on the screen
  } cases[] = {
      {-2, -2, 4},
      {638, -2, 4},
      {-2, 478, 4},
      {638, 478, 4},
      {-4, 0, 0},
      {640, 0, 0},
      {0, -4, 0},
      {0, 480, 0},
      {-3, 100, 4},
      {300, 477, 12},
      {INT_MIN, INT_MIN, 0},
      {INT_MAX, INT_MAX, 0},
      {INT_MAX - 1, 0, 0},
      {INT_MIN + 2, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Background(Rgb(0, 0, 0));
    renderer.DrawImage(c.x, c.y, square, 0);
    EXPECT_EQ(CountNot(Rgb(0, 0, 0)), c.visible);
    // The same square stretched onto its own rectangle, and a box there (ends kept in range).
    const int x2 = int(std::min<int64_t>(int64_t(c.x) + 4, INT_MAX));
    const int y2 = int(std::min<int64_t>(int64_t(c.y) + 4, INT_MAX));
    const bool whole = x2 - c.x == 4 && y2 - c.y == 4;
    Background(Rgb(0, 0, 0));
    renderer.DrawImageStretched(c.x, c.y, x2, y2, square, 0);
    if (whole) {
      EXPECT_EQ(CountNot(Rgb(0, 0, 0)), c.visible);
    }
    Background(Rgb(0, 0, 0));
    renderer.FillBox(c.x, c.y, x2, y2, Rgb(255, 255, 255), 1);
    if (whole) {
      EXPECT_EQ(CountNot(Rgb(0, 0, 0)), c.visible);
    }
  }
  // A box far larger than the screen covers it exactly.
  Background(Rgb(0, 0, 0));
  renderer.FillBox(INT_MIN, INT_MIN, INT_MAX, INT_MAX, Rgb(1, 1, 1), 1);
  EXPECT_EQ(CountNot(Rgb(1, 1, 1)), 0);
}

TEST_F(RendererTest, BoxOutlineTouchesEachEdgePixelOnce) {
  Background(Rgb(10, 10, 10));
  renderer.SetBlend(2, 255);
  renderer.FillBox(20, 30, 25, 34, Rgb(100, 0, 0), 0);  // 5 x 4, corners in order
  renderer.FillBox(45, 34, 40, 30, Rgb(100, 0, 0), 0);  // the same box, corners swapped
  for (int dx : {0, 20}) {
    for (int y = 30; y < 34; ++y) {
      for (int x = 20 + dx; x < 25 + dx; ++x) {
        const bool edge = x == 20 + dx || x == 24 + dx || y == 30 || y == 33;
        EXPECT_EQ(renderer.Pixel(x, y), edge ? Rgb(110, 10, 10) : Rgb(10, 10, 10)) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(CountNot(Rgb(10, 10, 10)), 2 * 14);
}

// A 4 x 2 picture whose pixels are all different: A B C D over E F G H.
std::vector<uint32_t> Letters() {
  std::vector<uint32_t> p;
  for (int i = 0; i < 8; ++i) p.push_back(Rgb(10 + 10 * i, 200 - 10 * i, 7 * i));
  return p;
}

TEST_F(RendererTest, QuarterTurnMovesPixelsClockwise) {
  const std::vector<uint32_t> letters = Letters();
  const ImageView& picture = Picture(4, 2, letters);
  // Turned a quarter clockwise about (100, 100) the picture stands 2 wide and 4 tall at
  // (99, 98)-(101, 102): its left column (A, E) becomes the top row, read right to left.
  Background(Rgb(0, 0, 0));
  renderer.DrawImageRotated(100, 100, 1.0, M_PI / 2, picture, 1, 0);
  EXPECT_EQ(CountNot(Rgb(0, 0, 0)), 8);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_EQ(renderer.Pixel(100 - row, 98 + column), letters[size_t(row * 4 + column)])
          << row << "," << column;
    }
  }
  // A quarter the other way, and the unturned and mirrored cases.
  Background(Rgb(0, 0, 0));
  renderer.DrawImageRotated(100, 100, 1.0, -M_PI / 2, picture, 1, 0);
  EXPECT_EQ(renderer.Pixel(99, 101), letters[0]);
  EXPECT_EQ(renderer.Pixel(100, 98), letters[7]);
  Background(Rgb(0, 0, 0));
  renderer.DrawImageRotated(100, 100, 1.0, 0.0, picture, 1, 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(renderer.Pixel(98 + i % 4, 99 + i / 4), letters[size_t(i)]);
  Background(Rgb(0, 0, 0));
  renderer.DrawImageRotated(100, 100, 1.0, 0.0, picture, 1, 1);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(renderer.Pixel(101 - i % 4, 99 + i / 4), letters[size_t(i)]);
  // Scale 2: every pixel becomes a 2 x 2 block, still centred.
  Background(Rgb(0, 0, 0));
  renderer.DrawImageRotated(100, 100, 2.0, 0.0, picture, 1, 0);
  EXPECT_EQ(CountNot(Rgb(0, 0, 0)), 32);
  EXPECT_EQ(renderer.Pixel(96, 98), letters[0]);
  EXPECT_EQ(renderer.Pixel(103, 101), letters[7]);
}

TEST_F(RendererTest, QuadOnThePictureRectangleDrawsWhatDrawImageDraws) {
  struct Case {
    int width, height, mode, param, x, y;
  } cases[] = {{12, 12, 2, 255, 100, 50},
               {7, 5, 1, 200, 3, 9},
               {12, 12, 0, 0, -5, 475},
               {33, 17, 3, 128, 620, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << c.mode);
    std::vector<uint32_t> argb;
    for (int i = 0; i < c.width * c.height; ++i) {
      argb.push_back(uint32_t(i * 37 % 256) << 24 | uint32_t(i * 2654435761u) >> 8);
    }
    const ImageView& picture = Picture(c.width, c.height, argb);
    Renderer expected;
    for (Renderer* r : {&expected, &renderer}) {
      r->SetBlend(0, 0);
      r->FillBox(0, 0, kScreenWidth, kScreenHeight, Rgb(40, 80, 120), 1);
      r->SetBlend(c.mode, c.param);
    }
    expected.DrawImage(c.x, c.y, picture, 1);
    const float l = float(c.x), t = float(c.y), r = float(c.x + c.width), b = float(c.y + c.height);
    renderer.DrawImageQuad(l, t, r, t, r, b, l, b, picture, 1);
    int differing = 0;
    for (size_t i = 0; i < expected.Pixels().size(); ++i) {
      differing += expected.Pixels()[i] != renderer.Pixels()[i];
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(RendererTest, QuadsSharingAnEdgeCoverEachPixelOnce) {
  // A ribbon of two quads bent at a shared edge, drawn additively: a pixel covered twice would
  // read 2 x 50 where the rest read 50.
  const ImageView& cell = Solid(0xFF323232u, 12, 12);
  Background(Rgb(0, 0, 0));
  renderer.SetBlend(2, 255);
  renderer.DrawImageQuad(100, 100, 130, 97, 131, 109, 101, 113, cell, 1);
  renderer.DrawImageQuad(101, 113, 131, 109, 140, 125, 108, 131, cell, 1);
  int covered = 0;
  for (uint32_t p : renderer.Pixels()) {
    EXPECT_TRUE(p == Rgb(0, 0, 0) || p == Rgb(50, 50, 50));
    covered += p != Rgb(0, 0, 0);
  }
  EXPECT_GT(covered, 600);
}

TEST_F(RendererTest, StretchedDrawingScalesAndMirrors) {
  const ImageView& picture =
      Picture(2, 2, {Rgb(1, 0, 0), Rgb(2, 0, 0), Rgb(3, 0, 0), Rgb(4, 0, 0)});
  Background(Rgb(0, 0, 0));
  renderer.DrawImageStretched(10, 20, 14, 24, picture, 1);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(Red(renderer.Pixel(10 + x, 20 + y)), 1 + x / 2 + 2 * (y / 2)) << x << "," << y;
    }
  }
  EXPECT_EQ(CountNot(Rgb(0, 0, 0)), 16);
  // Corners given right to left mirror the picture.
  renderer.DrawImageStretched(14, 20, 10, 24, picture, 1);
  EXPECT_EQ(Red(renderer.Pixel(10, 20)), 2);
  EXPECT_EQ(Red(renderer.Pixel(13, 23)), 3);
  // Stretched to its own size it is DrawImage.
  Background(Rgb(0, 0, 0));
  renderer.DrawImageStretched(5, 6, 7, 8, picture, 1);
  EXPECT_EQ(renderer.Pixel(5, 6), Rgb(1, 0, 0));
  EXPECT_EQ(renderer.Pixel(6, 7), Rgb(4, 0, 0));
  EXPECT_EQ(CountNot(Rgb(0, 0, 0)), 4);
  // An empty rectangle draws nothing.
  renderer.DrawImageStretched(50, 50, 50, 90, picture, 1);
  EXPECT_EQ(CountNot(Rgb(0, 0, 0)), 4);
}

TEST_F(RendererTest, WildCoordinatesNeverReachOutside) {
  const ImageView& picture = Solid(0xFFFFFFFFu, 5, 3);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Background(Rgb(0, 0, 0));
  // Nothing at all for NaN and infinite arguments or a zero scale.
  for (double scale : {nan, inf, -inf, 0.0, 1e-300}) {
    renderer.DrawImageRotated(320, 240, scale, 0.5, picture, 1, 0);
  }
  for (double angle : {nan, inf}) renderer.DrawImageRotated(320, 240, 1.0, angle, picture, 1, 0);
  const float fnan = std::numeric_limits<float>::quiet_NaN();
  renderer.DrawImageQuad(fnan, 0, 10, 0, 10, 10, 0, 10, picture, 1);
  renderer.DrawImageQuad(5, 5, 5, 5, 5, 5, 5, 5, picture, 1);  // no area
  EXPECT_EQ(CountNot(Rgb(0, 0, 0)), 0);
  // Huge but finite values draw whatever lands on the screen, without reading past the picture.
  for (double scale : {1e300, -1e12, 1e6, 3.7}) {
    for (double angle : {0.0, 1e18, -2.5, M_PI}) {
      for (int c : {INT_MIN, -1000, 320, INT_MAX}) {
        renderer.DrawImageRotated(c, c, scale, angle, picture, 1, 1);
      }
    }
  }
  const float big = 3e38f;
  renderer.DrawImageQuad(-big, -big, big, -big, big, big, -big, big, picture, 1);
  EXPECT_EQ(CountNot(Rgb(255, 255, 255)), 0);  // the vast turned pictures cover the screen
  renderer.DrawImageQuad(0, 0, big, 1, -big, 2, 3, big, picture, 0);
  renderer.DrawImageStretched(INT_MIN, INT_MIN, INT_MAX, INT_MAX, picture, 1);
  EXPECT_EQ(CountNot(Rgb(255, 255, 255)), 0);
  // Empty views and views of no picture draw nothing.
  const ImageView empty;
  Background(Rgb(0, 0, 0));
  renderer.DrawImage(0, 0, empty, 1);
  renderer.DrawImageRotated(9, 9, 1.0, 0.0, empty, 1, 0);
  renderer.DrawImageStretched(0, 0, 9, 9, empty, 1);
  renderer.DrawImageQuad(0, 0, 9, 0, 9, 9, 0, 9, empty, 1);
  EXPECT_EQ(CountNot(Rgb(0, 0, 0)), 0);
}

}  // namespace
}  // namespace platform
