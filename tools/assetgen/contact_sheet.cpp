// The contact sheet: every picture of DATA on one page over a checkerboard (so transparency shows),
// small sprites enlarged, large sheets reduced, each with its file name and the rectangles the game
// cuts from it outlined in yellow.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "image_files.h"
#include "picture_list.h"
#include "text_render.h"

namespace {

// Lays the pictures out in rows, then paints them. The first pass picks a scale for each picture
// and records its place, wrapping to a new row when the width runs out; only then is the page
// height known and the canvas made. The second pass draws label, checkerboard, resampled picture
// and cut outlines, in that order, since each later layer covers the earlier ones.
constexpr int kSheetWidth = 1800;
constexpr int kGap = 14;
constexpr int kLabel = 16;

// The order of the tests matters: a JPEG is halved whatever its size. Otherwise the longer side
// decides, and above 600 it is brought to 448, so 896 pixels get a scale of 0.5.
float ScaleFor(const Picture& p) {
  const int big = std::max(p.image.width(), p.image.height());
  if (p.jpeg) return 0.5f;
  if (big <= 64) return 3.0f;
  if (big <= 200) return 2.0f;
  if (big > 600) return 448.0f / big;
  return 1.0f;
}

// Box-filtered (reduction) or nearest (enlargement) resampling.
Canvas Resized(const Canvas& src, float k) {
  const int w = std::max(1, static_cast<int>(std::lround(src.width() * k)));
  const int h = std::max(1, static_cast<int>(std::lround(src.height() * k)));
  Canvas out(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (k >= 1.0f) {
        out.Ref(x, y) = src.At(std::min(src.width() - 1, static_cast<int>(x / k)),
                               std::min(src.height() - 1, static_cast<int>(y / k)));
        continue;
      }
      // The source pixels that fall under this output pixel; at 0.5 that is a 2 by 2 block. Where
      // truncation leaves an empty range, the loops below still take one pixel, so `n` is never 0.
      const int x0 = static_cast<int>(x / k), x1 = std::min(src.width(), static_cast<int>((x + 1) / k));
      const int y0 = static_cast<int>(y / k), y1 = std::min(src.height(), static_cast<int>((y + 1) / k));
      Rgba sum;
      int n = 0;
      for (int j = y0; j < std::max(y0 + 1, y1); ++j) {
        for (int i = x0; i < std::max(x0 + 1, x1); ++i) {
          const Rgba& p = src.At(i, j);
          sum.r += p.r;
          sum.g += p.g;
          sum.b += p.b;
          sum.a += p.a;
          ++n;
        }
      }
      out.Ref(x, y) = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
    }
  }
  return out;
}

// Squares are 8 pixels wide and counted from the picture's own corner, so the pattern starts alike
// under each picture.
void Checker(Canvas& c, int x0, int y0, int w, int h) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
      c.Over(x0 + x, y0 + y, dark ? Rgb{0.16f, 0.16f, 0.19f} : Rgb{0.24f, 0.24f, 0.28f}, 1.0f);
    }
  }
}

void Frame(Canvas& c, int x, int y, int w, int h, Rgb col) {
  c.FillRect(x, y, x + w, y + 1, col, 0.9f);
  c.FillRect(x, y + h - 1, x + w, y + h, col, 0.9f);
  c.FillRect(x, y, x + 1, y + h, col, 0.9f);
  c.FillRect(x + w - 1, y, x + w, y + h, col, 0.9f);
}

}  // namespace

void WriteContactSheet(const PictureList& pictures, const std::filesystem::path& path) {
  // `p` points into the caller's list, which must stay unchanged during the call. `y` is the
  // picture's top, with the label in the strip above it.
  struct Placed {
    const Picture* p;
    float k;
    int x, y, w, h;
  };
  std::vector<Placed> placed;
  int x = kGap, y = kGap, rowHeight = 0;
  for (const Picture& p : pictures) {
    const float k = ScaleFor(p);
    const int w = static_cast<int>(std::lround(p.image.width() * k));
    const int h = static_cast<int>(std::lround(p.image.height() * k));
    // Narrow pictures still reserve 150 pixels, which leaves room for the label.
    const int boxW = std::max(w, 150);
    if (x + boxW > kSheetWidth - kGap) {
      x = kGap;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    placed.push_back({&p, k, x, y + kLabel, w, h});
    x += boxW + kGap;
    rowHeight = std::max(rowHeight, h + kLabel);
  }
  // `y` is still the top of the last row, so that row's height is added here. An empty list gives
  // a page 28 pixels high.
  Canvas sheet(kSheetWidth, y + rowHeight + kGap);
  sheet.FillRect(0, 0, sheet.width(), sheet.height(), Hex(0x0B0D12));
  for (const Placed& pl : placed) {
    const TextInk label = RenderText(pl.p->file + "  " + std::to_string(pl.p->image.width()) + "x" +
                                         std::to_string(pl.p->image.height()),
                                     Face::kRegular, 11.0f);
    sheet.FillMask(label.mask, pl.x, pl.y - kLabel + 2, [](int, int) { return Hex(0xC8D2E0); });
    Checker(sheet, pl.x, pl.y, pl.w, pl.h);
    sheet.DrawOver(Resized(pl.p->image, pl.k), pl.x, pl.y);
    // Cuts are in source pixels and scale with the picture; the minimum of 2 keeps a tiny one
    // visible.
    for (const Cut& cut : pl.p->cuts) {
      Frame(sheet, pl.x + static_cast<int>(cut.x * pl.k), pl.y + static_cast<int>(cut.y * pl.k),
            std::max(2, static_cast<int>(cut.w * pl.k)), std::max(2, static_cast<int>(cut.h * pl.k)),
            Hex(0xF0D020));
    }
  }
  WritePng(path, sheet);
}
