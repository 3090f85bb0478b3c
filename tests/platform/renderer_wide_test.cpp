// The eight- and sixteen-pixel row kernels against the four-pixel ones: the same drawings, made
// once with each, must leave exactly the same framebuffer. Sprites of every width from 1 to 40 (so
// every tail length after the groups of sixteen, eight and four occurs) in every blend mode, opaque
// and translucent, tinted, clipped at the edges, drawn straight, turned and scaled, and stretched
// (mirrored too); and boxes of one colour in every mode.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/blend_kernels.h"
#include "platform/render/picture.h"
#include "platform/random_source.h"
#include "platform/render/renderer.h"
#include "test_sprites.h"

namespace platform {
namespace {

// Draws the same 6,000 sprites and 600 boxes into a fresh framebuffer.
std::vector<uint32_t> Draw(const std::vector<ImageView>& views) {
  Renderer r;
  RandomSource random(11);
  for (int y = 0; y < kScreenHeight; y += 8) {
    r.FillBox(0, y, kScreenWidth, y + 8, 0x203040u + uint32_t(y) * 0x010203u, 1);
  }
  for (int k = 0; k < 6000; ++k) {
    const ImageView& view = views[size_t(k) % views.size()];
    const Look& look = kLooks[size_t(k / 7) % std::size(kLooks)];
    const int x = int(random.Next() % 700) - 40, y = int(random.Next() % 540) - 30;
    r.SetBlend(look.mode, look.param);
    r.SetTint(look.r, look.g, look.b);
    const int transparent = k % 4 == 0 ? 0 : 1;
    if (k % 3 == 1) {  // turned and scaled: a walk through the picture
      const double scale = 0.5 + double(random.Next() % 300) / 100, angle = double(k) * 0.37;
      r.DrawImageRotated(x, y, scale, angle, view, transparent, 0);
    } else if (k % 5 == 2) {
      const int x2 = x + int(random.Next() % 120) - 60, y2 = y + int(random.Next() % 120) - 60;
      r.DrawImageStretched(x, y, x2, y2, view, transparent);
    } else {
      r.DrawImage(x, y, view, transparent);
    }
    if (k % 10 == 0) {
      const int w = int(random.Next() % 50), h = int(random.Next() % 20) + 1;
      r.FillBox(x, y, x + w, y + h, random.Next() & 0xFFFFFFu, 1);
    }
  }
  const auto pixels = r.Pixels();
  return {pixels.begin(), pixels.end()};
}

TEST(RendererWideTest, WideKernelsDrawWhatFourPixelKernelsDraw) {
  std::vector<ImageView> views;
  uint32_t seed = 5;
  for (int width = 1; width <= 40; ++width) {
    for (Transparency kind : {Transparency::kAlpha, Transparency::kKeyColour}) {
      const int height = 3 + width % 9;
      auto picture = Picture::FromStraight(width, height, Sprite(width, height, seed++), kind);
      views.push_back(ImageView{picture, 0, 0, width, height});
    }
  }
  ASSERT_EQ(UseKernelWidth(4), 4);
  const std::vector<uint32_t> narrow = Draw(views);
  bool tried = false;
  for (const int width : {8, 16}) {
    if (UseKernelWidth(width) != width) continue;  // this processor has no such kernels
    tried = true;
    const std::vector<uint32_t> wide = Draw(views);
    ASSERT_EQ(wide.size(), narrow.size());
    for (size_t i = 0; i < wide.size(); ++i) {
      ASSERT_EQ(wide[i], narrow[i])
          << width << "-pixel kernels, pixel " << i % kScreenWidth << ", " << i / kScreenWidth;
    }
  }
  UseKernelWidth(16);
  if (!tried) GTEST_SKIP() << "this processor has no wider kernels than four pixels";
}

}  // namespace
}  // namespace platform
