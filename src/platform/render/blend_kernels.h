// The renderer's row kernels: blend a row of premultiplied source pixels (from an array, a walk
// through a picture, or one colour) into a row of the framebuffer in one blend mode. A drawing
// picks its kernel and factors once, from the blend mode, opacity, tint and the picture's kind,
// and then only calls the kernel per row.
// Internal to the renderer (and its benchmark).
#pragma once

#include <array>
#include <cstdint>

#include "platform/render/row_runs.h"

namespace platform {

// How a source pixel meets the framebuffer: replaces it, over it by its alpha, added, subtracted.
enum class BlendOp { kCopy, kOver, kAdd, kSub };

// What a source pixel is multiplied by before it meets the destination, per channel 0-255.
struct BlendFactors {
  uint16_t b = 255, g = 255, r = 255, a = 255;
};

using RowKernel = void (*)(uint32_t* dst, const uint32_t* src, int count,
                           const BlendFactors& factors);

// A straight walk through a picture: sample i of a row is the pixel at column (u + i * du) >> 16
// and row (v + i * dv) >> 16 from base (16.16 fixed point). The caller keeps every sample of the
// row inside the picture.
struct TextureWalk {
  const uint32_t* base = nullptr;  // the view's top-left pixel
  int32_t pitch = 0;               // pixels from one picture row to the next
  int32_t u = 0, v = 0;            // first sample, 16.16 pixels
  int32_t du = 0, dv = 0;          // step per sample, 16.16 pixels
};

// Blends the count samples of a walk into dst, exactly as RowKernel blends them from an array.
using WalkKernel = void (*)(uint32_t* dst, const TextureWalk& walk, int count,
                            const BlendFactors& factors);

// A straight picture over a block of framebuffer rows: `rows` rows of `count` pixels, the source
// of each row `srcStride` pixels after the one before. With runs, each row blends only where its
// picture row's runs (ranges[row], a range of `runs`) meet the picture columns drawn, [firstColumn,
// firstColumn + count); the pixels left out are fully transparent and would change nothing.
struct ImageRows {
  uint32_t* dst = nullptr;        // the block's top-left pixel
  const uint32_t* src = nullptr;  // the picture pixel drawn there
  int32_t dstStride = 0;          // pixels from one framebuffer row to the next
  int32_t srcStride = 0;          // pixels from one picture row to the next
  int32_t rows = 0;
  int32_t count = 0;                 // pixels per row
  const RunRange* ranges = nullptr;  // per row of the block; null: rows are blended whole
  const RowSpan* runs = nullptr;     // the picture's runs
  int32_t firstColumn = 0;           // the picture column drawn at the block's left edge
};

// Blends a whole block in one call, exactly as the row kernel blends its rows one by one.
using ImageKernel = void (*)(const ImageRows& block, const BlendFactors& factors);

struct RowBlender {
  RowKernel kernel = nullptr;   // null: the drawing leaves the framebuffer unchanged
  WalkKernel walk = nullptr;    // the same blend fed by a walk through a picture
  ImageKernel image = nullptr;  // the same blend over a block of rows
  BlendFactors factors;
  bool replaces = false;  // every pixel blended comes out the same whatever was under it
};

// The colour a box is filled with, already tinted and scaled by the opacity or strength.
struct FillColour {
  uint32_t pixel = 0;         // premultiplied 0xAARRGGBB source
  uint32_t inverseAlpha = 0;  // 255 - source alpha, for the alpha mode
};

using FillKernel = void (*)(uint32_t* dst, int count, const FillColour& colour);

struct FillBlender {
  FillKernel kernel = nullptr;  // null: the drawing leaves the framebuffer unchanged
  FillColour colour;
  bool replaces = false;  // every pixel filled comes out the same whatever was under it
};

// Pixels per step of the row kernels: 4 (SSE2, every x86-64), 8 (AVX2) or 16 (AVX-512).
// UseKernelWidth picks the widest the processor has up to `pixels` for the drawings set up from
// now on, and returns the width it picked; the widest there is is used from the start. The results
// are the same at every width: this is for tests and benchmarks.
int UseKernelWidth(int pixels);

// mode 0-3 and param 0-255 as Renderer::SetBlend keeps them; tint per channel 0-255 (r, g, b).
// ignoreAlpha: the picture is drawn as an opaque rectangle; srcOpaque: every source alpha is 255.
RowBlender MakeRowBlender(int mode, int param, const std::array<int, 3>& tint, bool ignoreAlpha,
                          bool srcOpaque);
// The same for a box of colour's RGB.
FillBlender MakeFillBlender(int mode, int param, const std::array<int, 3>& tint, uint32_t colour);

}  // namespace platform
