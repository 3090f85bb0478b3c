// Drawings trimmed to each picture row's span or runs of visible pixels against the same drawings
// of the whole rectangle: a picture without spans (its `spans` and runs emptied) draws every pixel
// of every row, and the trimmed drawing must leave exactly the same framebuffer. Sprites with
// transparent borders of every kind (alpha, key colour, cells cut from sheets whose cells lie
// apart or touch) are drawn in every blend mode, tinted and clipped at the screen's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/picture.h"
#include "platform/random_source.h"
#include "platform/render/renderer.h"
#include "test_sprites.h"

namespace platform {
namespace {

// The same picture without spans: drawn as whole rectangles.
std::shared_ptr<Picture> WithoutSpans(const Picture& picture) {
  auto whole = std::make_shared<Picture>(picture);
  whole->spans.clear();
  whole->rowRuns.clear();
  whole->runs.clear();
  return whole;
}

TEST(RendererSpanTest, TrimmedDrawingsMatchWholeRectangles) {
  // Pictures: alpha and key-colour sprites of odd and even sizes, and a sheet of cells.
  std::vector<std::shared_ptr<Picture>> pictures;
  const int sizes[][2] = {{1, 1}, {3, 5}, {7, 7}, {16, 16}, {33, 20}, {64, 48}, {96, 96}};
  uint32_t seed = 1;
  for (const auto& size : sizes) {
    for (Transparency kind : {Transparency::kAlpha, Transparency::kKeyColour}) {
      pictures.push_back(
          Picture::FromStraight(size[0], size[1], Sprite(size[0], size[1], seed++), kind));
      ASSERT_EQ(pictures.back()->spans.size(), size_t(size[1]));
    }
  }
  auto sheet = Picture::FromStraight(160, 96, Sprite(160, 96, 99), Transparency::kAlpha);
  struct Pair {
    ImageView trimmed, whole;
  };
  std::vector<Pair> views;
  for (const auto& picture : pictures) {
    views.push_back({ImageView{picture, 0, 0, picture->width, picture->height},
                     ImageView{WithoutSpans(*picture), 0, 0, picture->width, picture->height}});
  }
  const auto wholeSheet = WithoutSpans(*sheet);
  for (int cell = 0; cell < 15; ++cell) {
    const int x = (cell % 5) * 32 + cell % 3, y = (cell / 5) * 32 + cell % 2;
    const int w = 32 - cell % 4, h = 32 - cell % 3;
    views.push_back({ImageView{sheet, x, y, w, h}, ImageView{wholeSheet, x, y, w, h}});
  }
  // A sheet of small blobs with transparent gaps of every width around the run split, cut into
  // cells that meet, miss or split its runs.
  std::vector<uint32_t> gaps(size_t(200) * 40, 0);
  for (int y = 0; y < 40; ++y) {
    int x = y % 5;
    for (int blob = 0; x < 200; ++blob) {
      const int width = 1 + (blob + y) % 9, gap = kRunGap - 3 + (blob * 7 + y) % 7;
      for (int i = x; i < std::min(x + width, 200); ++i) {
        gaps[size_t(y) * 200 + size_t(i)] =
            uint32_t(60 + (i * 37 + y * 11) % 196) << 24 | 0x4080C0u;
      }
      x += width + gap;
    }
  }
  auto gapSheet = Picture::FromStraight(200, 40, gaps, Transparency::kAlpha);
  const auto wholeGapSheet = WithoutSpans(*gapSheet);
  for (int cell = 0; cell < 12; ++cell) {
    const int x = cell * 15 + cell % 4, w = 7 + cell * 3 % 40, y = cell % 5, h = 40 - y - cell % 3;
    const int width = std::min(w, 200 - x);
    const ImageView whole{wholeGapSheet, x, y, width, h};
    views.push_back({ImageView{gapSheet, x, y, width, h}, whole});
    // The same cell as a picture of its own, as a cut of a loaded picture has it: runs of its
    // own that end at its edges.
    views.push_back({ImageView{gapSheet->Crop(x, y, width, h), 0, 0, width, h}, whole});
  }

  Renderer trimmed, whole;
  RandomSource random(7);
  for (Renderer* r : {&trimmed, &whole}) {
    for (int y = 0; y < kScreenHeight; y += 8) {
      r->FillBox(0, y, kScreenWidth, y + 8, 0x203040u + uint32_t(y) * 0x010203u, 1);
    }
  }
  // Positions reach past every edge so the clipping and the spans meet.
  for (int k = 0; k < 4000; ++k) {
    const Pair& pair = views[size_t(k) % views.size()];
    const Look& look = kLooks[size_t(k / 7) % std::size(kLooks)];
    const int x = int(random.Next() % 760) - 100, y = int(random.Next() % 600) - 100;
    const bool stretch = k % 5 == 0;
    const int x2 = x + int(random.Next() % 200) - 100, y2 = y + int(random.Next() % 200) - 100;
    for (Renderer* r : {&trimmed, &whole}) {
      const ImageView& view = r == &trimmed ? pair.trimmed : pair.whole;
      r->SetBlend(look.mode, look.param);
      r->SetTint(look.r, look.g, look.b);
      if (stretch) {
        r->DrawImageStretched(x, y, x2, y2, view, 1);
      } else {
        r->DrawImage(x, y, view, 1);
      }
    }
  }
  const auto a = trimmed.Pixels(), b = whole.Pixels();
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i], b[i]) << "pixel " << i % kScreenWidth << ", " << i / kScreenWidth;
  }
}

// Runs split a row at gaps of kRunGap transparent pixels or more, and only there.
TEST(RendererSpanTest, RunsSplitAtWideGapsOnly) {
  struct Case {
    std::vector<int> visible;  // columns of visible pixels in a 64-pixel row
    std::vector<RowSpan> runs;
  };
  const int g = kRunGap;
  const Case cases[] = {
      {{}, {}},
      {{0}, {{0, 1}}},
      {{5, 6, 7}, {{5, 8}}},
      {{2, 2 + g}, {{2, 3 + g}}},              // g - 1 transparent pixels between: one run
      {{2, 3 + g}, {{2, 3}, {3 + g, 4 + g}}},  // g between: two runs
      {{0, 1 + g, 2 + 2 * g, 63}, {{0, 1}, {1 + g, 2 + g}, {2 + 2 * g, 3 + 2 * g}, {63, 64}}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> row(64, 0);
    for (int x : c.visible) row[size_t(x)] = 0x40FFFFFFu;
    const auto picture = Picture::FromStraight(64, 1, row, Transparency::kAlpha);
    ASSERT_EQ(picture->rowRuns.size(), 1u);
    const std::vector<RowSpan> runs(picture->runs.begin() + picture->rowRuns[0].first,
                                    picture->runs.begin() + picture->rowRuns[0].end);
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].first, c.runs[i].first);
      EXPECT_EQ(runs[i].end, c.runs[i].end);
    }
  }
}

}  // namespace
}  // namespace platform
