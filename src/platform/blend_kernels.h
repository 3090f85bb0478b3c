// The renderer's row kernels: blend a row of premultiplied source pixels (from an array, a walk
// through a picture, or one colour) into a row of the framebuffer in one blend mode. A drawing
// picks its kernel and factors once, from the blend mode, opacity, tint and the picture's kind,
// and then only calls the kernel per row.
// Internal to the renderer (and its benchmark).
#pragma once

#include <array>
#include <cstdint>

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

struct RowBlender {
  RowKernel kernel = nullptr;  // null: the drawing leaves the framebuffer unchanged
  WalkKernel walk = nullptr;   // the same blend fed by a walk through a picture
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

// Turns the eight-pixel kernels on (where the processor has them) or off for the drawings set up
// from now on; they are on from the start wherever they can be. Returns whether they are on.
// The results are the same either way: this is for tests and benchmarks.
bool UseWideKernels(bool use);

// mode 0-3 and param 0-255 as Renderer::SetBlend keeps them; tint per channel 0-255 (r, g, b).
// ignoreAlpha: the picture is drawn as an opaque rectangle; srcOpaque: every source alpha is 255.
RowBlender MakeRowBlender(int mode, int param, const std::array<int, 3>& tint, bool ignoreAlpha,
                          bool srcOpaque);
// The same for a box of colour's RGB.
FillBlender MakeFillBlender(int mode, int param, const std::array<int, 3>& tint, uint32_t colour);

}  // namespace platform
