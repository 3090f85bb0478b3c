// Drawings trimmed to each picture row's span of visible pixels against the same drawings of the
// whole rectangle: a picture without spans (its `spans` emptied) draws every pixel of every row,
// and the trimmed drawing must leave exactly the same framebuffer. Sprites with transparent
// borders of every kind (alpha, key colour, cells cut from a sheet) are drawn in every blend mode,
// tinted and clipped at the screen's edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/picture.h"
#include "platform/random_source.h"
#include "platform/renderer.h"
#include "test_sprites.h"

namespace platform {
namespace {

// The same picture without spans: drawn as whole rectangles.
std::shared_ptr<Picture> WithoutSpans(const Picture& picture) {
  auto whole = std::make_shared<Picture>(picture);
  whole->spans.clear();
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

}  // namespace
}  // namespace platform
