// Turned drawings against a plain reference: the renderer samples turned rows with four-pixel
// gathers and overlapping groups, and must draw exactly what a pixel-by-pixel walk into a sample
// row, blended by the row kernel, draws. The reference below is that walk, kept simple on
// purpose; the cases cover every blend kind, edges, sub-pictures, odd sizes and wild values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/render/blend_kernels.h"
#include "platform/media/image_store.h"
#include "platform/render/renderer.h"

namespace platform {
namespace {

// Draws noise pictures turned, scaled and mirrored, once through the renderer and once through a
// scalar walk, then compares the two framebuffers. Noise fills the pictures, the test steps
// through blends, pictures, angles and centres, and ReferenceRotated repeats each drawing on a
// copy of the background. Ceil turns the real-valued ends of a row's span into pixel numbers.
// Drawings pile up on both buffers and are compared once per picture and blend, so both sides must
// start from the same pixels and draw in the same order.
int Ceil(double x) {
  const int i = int(x);
  return i < x ? i + 1 : i;
}

// The rows of DrawImageRotated, one sample at a time into a row buffer, then the row kernel.
void ReferenceRotated(std::vector<uint32_t>& pixels, const RowBlender& blend, int cx, int cy,
                      double scale, double angle, const ImageView& view, int mirror) {
  if (!blend.kernel || view.Empty() || !std::isfinite(scale) || !std::isfinite(angle)) return;
  if (!(std::fabs(scale) > 1e-6)) return;
  const double c = std::cos(angle), s = std::sin(angle), flip = mirror ? -1.0 : 1.0;
  const double halfW = view.width * 0.5, halfH = view.height * 0.5;
  // The inverse map from screen to picture: u = m[0]x + m[1]y + m[2], v likewise. With angle 0,
  // scale 2, width 32 and cx 320, u is 0.5x - 144, so x = 320 lands on the picture's middle, 16.
  const double m[6] = {flip * c / scale, flip * s / scale, halfW - flip * (c * cx + s * cy) / scale,
                       -s / scale,       c / scale,        halfH - (-s * cx + c * cy) / scale};
  const double extent = (std::fabs(s) * halfW + std::fabs(c) * halfH) * std::fabs(scale);
  // Clamping before the conversion to int keeps it defined for centres such as INT_MAX and for a
  // scale of 1e6.
  const double top = std::clamp(cy - extent - 1.0, -1.0, 481.0);
  const double bottom = std::clamp(cy + extent + 1.0, -1.0, 481.0);
  auto step = [](double d) { return std::fabs(d) < 1e9 ? std::llround(d * 65536.0) : 0LL; };
  // Zero marks a coordinate that hardly changes along the row, as at a quarter turn, where the
  // cosine is about 6e-17; narrow then tests it as a constant.
  auto reciprocal = [](double d) { return std::fabs(d) < 1e-12 ? 0.0 : 1.0 / d; };
  const int64_t du = step(m[0]), dv = step(m[3]);
  const double ru = reciprocal(m[0]), rv = reciprocal(m[3]);
  std::vector<uint32_t> samples;
  for (int row = std::max(0, int(std::floor(top))); row < std::min(480, int(std::ceil(bottom)));
       ++row) {
    const double yc = row + 0.5, uOffset = m[1] * yc + m[2], vOffset = m[4] * yc + m[5];
    double lo = -HUGE_VAL, hi = HUGE_VAL;
    // Cuts [lo, hi) down to the x where one coordinate lies in [0, limit). In the example above r
    // is 2 and the offset -144, giving 288 to 352; a negative r swaps the ends, hence the min and
    // max.
    auto narrow = [&](double r, double offset, double limit) {
      if (r == 0.0) {
        // An empty span stays empty, since later calls only raise lo or lower hi.
        if (!(offset >= 0.0 && offset < limit)) hi = lo;
        return;
      }
      const double a = -offset * r, b = (limit - offset) * r;
      lo = std::max(lo, std::min(a, b));
      hi = std::min(hi, std::max(a, b));
    };
    narrow(ru, uOffset, view.width);
    narrow(rv, vOffset, view.height);
    if (!(lo < hi)) continue;
    // Picks the first pixel whose centre is at or past lo: 288 gives Ceil(287.5) = 288, and 352
    // gives an exclusive end of 352. The clamp also makes infinite ends convertible to int.
    const int first = std::max(0, Ceil(std::clamp(lo, -2.0, 642.0) - 0.5));
    const int end = std::min(640, Ceil(std::clamp(hi, -2.0, 642.0) - 0.5));
    if (first >= end) continue;
    const double u = m[0] * (first + 0.5) + uOffset, v = m[3] * (first + 0.5) + vOffset;
    if (!(std::fabs(u) < 1e9) || !(std::fabs(v) < 1e9)) continue;
    // The cast truncates towards zero, so negatives lose one more: a u just below 0 becomes -1 and
    // shifts to column -1, outside the view, instead of column 0.
    const int64_t fu = int64_t(u * 65536.0) - (u < 0.0), fv = int64_t(v * 65536.0) - (v < 0.0);
    samples.clear();
    int start = -1;
    for (int i = 0; i < end - first; ++i) {
      const int64_t a = (fu + i * du) >> 16, b = (fv + i * dv) >> 16;
      // The span came from doubles but the walk adds rounded 16.16 steps, so samples near its ends
      // can still fall outside and must be tested.
      if (a < 0 || a >= view.width || b < 0 || b >= view.height) {
        if (start >= 0) break;  // the row's samples inside the view are consecutive
        continue;
      }
      if (start < 0) start = i;
      samples.push_back(view.At(int(a), int(b)));
    }
    if (start < 0) continue;
    blend.kernel(&pixels[size_t(row) * 640 + size_t(first + start)], samples.data(),
                 int(samples.size()), blend.factors);
  }
}

// Straight ARGB noise with whole runs of transparent, opaque and half-transparent pixels.
std::vector<uint32_t> Noise(int width, int height, uint32_t seed) {
  std::vector<uint32_t> p(size_t(width) * height);
  for (uint32_t& pixel : p) {
    seed = seed * 1664525u + 1013904223u;
    const uint32_t kind = (seed >> 28) % 4;
    // Kinds 2 and 3 both take their alpha from the seed. Colour bits stay random even where alpha
    // is 0, so a blend that wrongly used them would show.
    const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : (seed >> 20) & 255;
    pixel = a << 24 | (seed >> 4 & 0xFFFFFFu);
  }
  return p;
}

TEST(RendererWalkTest, TurnedDrawingsMatchThePlainWalk) {
  ImageStore store;
  std::vector<const ImageView*> views;
  const int sizes[][2] = {{32, 32}, {1, 1}, {3, 5}, {33, 17}, {7, 64}, {64, 7}, {5, 4}};
  uint32_t seed = 7;
  for (const auto& size : sizes) {
    for (Transparency kind :
         {Transparency::kAlpha, Transparency::kKeyColour, Transparency::kOpaque}) {
      views.push_back(
          store.Get(store.Create(size[0], size[1], Noise(size[0], size[1], ++seed), kind)));
    }
  }
  // A cut inside a larger picture: the walk must use the picture's stride and offset.
  const int sheet = store.Create(50, 40, Noise(50, 40, 99));
  views.push_back(store.Get(store.Cut(9, 13, 21, 19, sheet)));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 1e18 is finite and must be drawn like other angles, while nan must leave both buffers
  // untouched.
  const double angles[] = {0.0, M_PI / 2, M_PI, -M_PI / 2, M_PI / 4, 1e-9,
                           0.3, 2.5,      4.0,  -1.2,      1e18,     nan};
  const double scales[] = {1.0, -1.0, 0.5, 2.0, 3.7, 1e6};
  const int centres[][2] = {{320, 240}, {0, 0},   {639, 479},    {-15, 100},        {650, 470},
                            {300, -12}, {5, 490}, {INT_MIN, 40}, {INT_MAX, INT_MAX}};
  struct Blend {
    int mode, param;
    std::array<int, 3> tint;
  };
  const Blend blends[] = {{0, 0, {255, 255, 255}},   {1, 255, {255, 255, 255}},
                          {1, 128, {255, 255, 255}}, {1, 200, {255, 90, 30}},
                          {2, 255, {255, 255, 255}}, {2, 77, {10, 200, 255}},
                          {3, 255, {255, 255, 255}}, {3, 140, {255, 0, 255}}};
  Renderer renderer;
  std::vector<uint32_t> expected;
  int drawings = 0;
  for (const Blend& b : blends) {
    renderer.SetBlend(b.mode, b.param);
    renderer.SetTint(b.tint[0], b.tint[1], b.tint[2]);
    for (size_t v = 0; v < views.size(); ++v) {
      // A fresh patterned background for each picture and blend, so every blend shows.
      for (size_t i = 0; i < renderer.Pixels().size(); ++i) {
        renderer.Pixels()[i] = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
      }
      expected.assign(renderer.Pixels().begin(), renderer.Pixels().end());
      // Visits each of the 108 pairs of angle and centre once per picture; v only shifts which
      // centre comes first.
      for (size_t k = 0; k < std::size(angles) * std::size(centres); ++k) {
        const double angle = angles[k % std::size(angles)];
        const auto& centre = centres[(k / std::size(angles) + v) % std::size(centres)];
        // Every fifth drawing takes the next scale: k = 0 gives 1.0, k = 5 gives -1.0, k = 25
        // gives 1e6.
        const double scale = k % 5 == 0 ? scales[(k / 5) % std::size(scales)] : 1.0;
        const int transparent = (k + v) % 7 != 0, mirror = int(k % 2);
        const ImageView& view = *views[v];
        renderer.DrawImageRotated(centre[0], centre[1], scale, angle, view, transparent, mirror);
        // Mode and parameter are read back from the renderer, so the reference blends with what it
        // reports.
        ReferenceRotated(expected,
                         MakeRowBlender(renderer.BlendMode(), renderer.BlendParam(), b.tint,
                                        transparent == 0, view.source->opaque),
                         centre[0], centre[1], scale, angle, view, mirror);
        ++drawings;
      }
      for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(renderer.Pixels()[i], expected[i])
            << "pixel (" << i % 640 << ", " << i / 640 << "), mode " << b.mode << " param "
            << b.param << ", picture " << v;
      }
    }
  }
  EXPECT_GT(drawings, 1000);
}

}  // namespace
}  // namespace platform
