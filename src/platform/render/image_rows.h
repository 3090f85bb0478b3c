// The walk over a block of image rows that every kernel file shares: each row whole, or each row's
// runs clipped to the columns drawn, handed to the file's own row blend. It lives in an unnamed
// namespace so each kernel file (built for its own instruction set) keeps its own copy.
// Internal to the row kernels.
#pragma once

#include <cstdint>

#include "platform/render/blend_kernels.h"

namespace platform {
namespace {

// Calls blend(dst, src, count) for every piece of the block to blend, top row first, left to right.
template <typename RowBlend>
inline void ForEachImageRow(const ImageRows& block, RowBlend&& blend) {
  uint32_t* dst = block.dst;
  const uint32_t* src = block.src;
  if (!block.ranges) {
    for (int row = 0; row < block.rows; ++row, dst += block.dstStride, src += block.srcStride) {
      blend(dst, src, block.count);
    }
    return;
  }
  const int firstColumn = block.firstColumn, endColumn = firstColumn + block.count;
  const RunRange* range = block.ranges;
  for (int row = 0; row < block.rows;
       ++row, ++range, dst += block.dstStride, src += block.srcStride) {
    const RowSpan* const last = block.runs + range->end;
    for (const RowSpan* run = block.runs + range->first; run != last; ++run) {
      int first = run->first, end = run->end;
      if (first < firstColumn || end > endColumn) {  // the run is cut by the drawn columns
        if (first >= endColumn) break;
        // No std::max or std::min: a kernel file must not emit a shared header's inline function.
        first = first > firstColumn ? first : firstColumn;
        end = end < endColumn ? end : endColumn;
        if (first >= end) continue;
      }
      const int skip = first - firstColumn;
      blend(dst + skip, src + skip, end - first);
    }
  }
}

}  // namespace
}  // namespace platform
