// What the renderer's files share: the command a drawing becomes, the larger parts of the rarer
// drawings, where the framebuffer and the kept lists lie, and the small arithmetic of rows and
// pixel centres. renderer.cpp keeps the commands and shares them out among threads;
// renderer_boxes.cpp turns boxes and straight or stretched pictures into commands and draws their
// rows; renderer_mapped.cpp does the same for turned pictures and quads. Internal to the renderer.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/blend_kernels.h"
#include "platform/render/picture.h"
#include "platform/render/renderer.h"
#include "platform/render/row_runs.h"

namespace platform {

// Rows of a band: 80 kB of framebuffer, which stays in the processor's second-level cache while
// every drawing that reaches the band is made.
constexpr int kBandRows = 32;
constexpr int kBands = (kScreenHeight + kBandRows - 1) / kBandRows;

// Kept drawings ahead of the last whose room is fetched, ready to write, when one is kept.
constexpr size_t kWriteAhead = 4;

// Fetches the cache line at p ready to be written. The lines of the kept lists were read by a
// helper thread the frame before, so writing one at once would wait for the other processor
// to give it up; fetched a few drawings ahead, that wait passes while the game goes on. (On the
// rare x86-64 processors without the instruction, it does nothing.)
inline void PrefetchForWriting(const void* p) {
#if defined(__x86_64__)
  asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p, 1);
#endif
}

// Adds an entry to a kept list and returns its index. With `ahead`, the room of the entry
// kWriteAhead past it, if the list has that room already, is fetched ready to be written: every
// cache line it covers.
template <typename T>
uint32_t Append(std::vector<T>& list, const T& entry, bool ahead) {
  if (ahead && list.size() + kWriteAhead < list.capacity()) {
    const uintptr_t room = reinterpret_cast<uintptr_t>(list.data() + list.size() + kWriteAhead);
    for (uintptr_t line = room & ~uintptr_t(63); line < room + sizeof(T); line += 64) {
      PrefetchForWriting(reinterpret_cast<const void*>(line));
    }
  }
  list.push_back(entry);
  return uint32_t(list.size() - 1);
}

// Largest 64-bit-safe sum of two ints.
inline int64_t Wide(int v) { return int64_t(v); }

// floor and ceil of a value already clamped to a small range (std::floor and std::ceil are
// library calls on baseline x86-64).
inline int Floor(double x) {
  const int i = int(x);
  return i > x ? i - 1 : i;
}
inline int Ceil(double x) {
  const int i = int(x);
  return i < x ? i + 1 : i;
}

// First and one-past-last pixel columns whose centres x + 0.5 fall in [lo, hi), clamped to the
// screen. lo and hi may be infinite; NaN gives an empty range.
inline void CentreRange(double lo, double hi, int& first, int& end) {
  first = 0;
  end = 0;
  if (!(lo < hi)) return;
  lo = std::clamp(lo, -2.0, double(kScreenWidth) + 2.0);
  hi = std::clamp(hi, -2.0, double(kScreenWidth) + 2.0);
  first = std::max(0, Ceil(lo - 0.5));
  end = std::min(kScreenWidth, Ceil(hi - 0.5));
}

// A drawing that can draw any run of its rows [top, bottom). Boxes and straight pictures carry all
// they need; the rarer stretched, turned and triangle drawings keep theirs in a list of their own.
// Each fills one cache line of its own, so keeping one writes a single line and drawing it reads
// one.
struct alignas(64) Renderer::Command {
  enum class Kind : uint8_t { kFill, kImage, kStretch, kAffine, kTriangle };
  // A straight picture: its row drawn at row `top` starts at src, column `firstColumn` of the
  // picture, which lands on screen column `left`.
  struct Image {
    ImageKernel kernel;
    BlendFactors factors;
    const uint32_t* src;
    const RunRange* rows;  // the runs of the picture row drawn at `top`; null: whole rows
    const RowSpan* runs;   // the picture's runs
    int32_t stride;        // pixels from one picture row to the next
    int32_t firstColumn;
  };
  struct Fill {
    FillKernel kernel;
    FillColour colour;
  };

  Kind kind = Kind::kFill;
  int16_t top = 0, bottom = 0;  // rows reached
  int16_t left = 0, count = 0;  // boxes and straight pictures: the columns reached
  uint32_t part = 0;            // the others: the index in the list of their kind
  union {
    Image image;
    Fill fill;
  };

  Command() : fill{} {}
};

// The rectangle of a picture that a stretched, turned or triangle drawing samples. It holds no
// share in the picture, as an ImageView does: the count of shares lies on the same cache line as
// the picture's own fields, which helper threads read while they draw, so counting a share there
// with every drawing would take that line from them. The renderer keeps the pictures of kept
// drawings alive instead.
struct PictureRect {
  explicit PictureRect(const ImageView& view)
      : source(view.source.get()), x(view.x), y(view.y), width(view.width), height(view.height) {}
  const Picture* source;
  int x, y, width, height;  // as the view's
};

struct Renderer::Stretch {
  RowBlender blend;
  PictureRect view;
  int x1, y1, x2, y2;  // the box as given
  bool trim;           // rows blend only the samples that fall on visible pixels
};

struct Renderer::Affine {
  RowBlender blend;
  PictureRect view;
  double inverse[6];  // screen point to picture point
};

struct Renderer::Triangle {
  // An edge from its upper end (ax, ay) to its lower end, (dx, dy) away, which lies on row by.
  struct Edge {
    double ax, ay, by;
    double dx, dy;
  };
  RowBlender blend;
  PictureRect view;
  Edge edges[3];
  double uX, uY, u0, vX, vY, v0;  // screen point to picture point
};

// Where the framebuffer and the kept lists lie, as drawing kept commands reads them: for every
// command it draws. A helper thread keeps its own copy, on lines of its own. The renderer's members
// share their lines with the ends of the lists, which the caller writes with every drawing it
// keeps, and reading them there would take those lines back and forth between the processors.
// While helpers draw, the lists have their room reserved and never move, so the copy stays true.
struct Renderer::Places {
  uint32_t* pixels;
  const Command* commands;
  const Stretch* stretches;
  const Affine* affines;
  const Triangle* triangles;
  std::array<const uint32_t*, kBands> bands;  // per band, the commands reaching it
};

}  // namespace platform
