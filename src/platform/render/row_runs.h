// Where a picture's rows hold visible pixels: plain structs shared by pictures and the row kernels
// (which are built for several instruction sets, so this header has no inline code).
// Internal to the platform layer.
#pragma once

#include <cstdint>

namespace platform {

// The columns [first, end) of one picture row that hold every pixel other than 0 (fully
// transparent); first == end for a row with none.
struct RowSpan {
  int first = 0;  // pixels from the left edge
  int end = 0;    // pixels from the left edge, one past the last visible pixel
};

// The runs of one row, runs[first] up to runs[end] of its picture.
struct RunRange {
  uint32_t first = 0;
  uint32_t end = 0;
};

// Fully transparent pixels that split a row's visible pixels into two runs: a narrower gap costs
// less to blend through (groups of transparent pixels are skipped quickly) than a second run.
constexpr int kRunGap = 16;

}  // namespace platform
