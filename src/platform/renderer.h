// The software renderer: every picture, box and text the game draws lands in one 640 x 480
// framebuffer of opaque 0xFFRRGGBB pixels, which the backends present or save. Drawing follows the
// blend mode and tint in force, clips at every edge and never touches memory outside the screen or
// the picture, whatever the coordinates (huge, negative, NaN). Internal to the platform layer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/blend_kernels.h"
#include "platform/picture.h"

namespace platform {

constexpr int kScreenWidth = 640;   // pixels
constexpr int kScreenHeight = 480;  // pixels

class Renderer {
 public:
  Renderer();

  // Every pixel becomes opaque black. Blend and tint are kept.
  void Clear();
  // Mode of all later drawings: 0 none, 1 alpha (opacity param x source alpha), 2 additive
  // (source x param / 255 added, saturating), 3 subtractive (destination minus source x param /
  // 255, floored at 0). param is clamped to 0-255; any other mode draws as 0.
  void SetBlend(int mode, int param);
  // Later drawings' colours are multiplied by r/255, g/255, b/255 (each clamped to 0-255).
  void SetTint(int r, int g, int b);
  int BlendMode() const { return mode_; }
  int BlendParam() const { return param_; }

  // The box from (x1, y1) to (x2, y2), x2 and y2 excluded (corners in either order), in colour's
  // RGB (its top byte is ignored); filled 0 draws the 1-pixel outline only.
  void FillBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled);
  // The view with its top-left corner at (x, y). transparent 0 draws the whole rectangle opaque
  // (each pixel as the picture shows over black).
  void DrawImage(int x, int y, const ImageView& view, int transparent);
  // The view scaled, then turned by angle radians (clockwise on screen for a positive angle) about
  // its centre, which lands on (cx, cy); mirror 1 flips it left to right first.
  void DrawImageRotated(int cx, int cy, double scale, double angle, const ImageView& view,
                        int transparent, int mirror);
  // The whole view stretched to the box from (x1, y1) to (x2, y2); a corner order that runs
  // right to left or bottom to top mirrors it.
  void DrawImageStretched(int x1, int y1, int x2, int y2, const ImageView& view, int transparent);
  // The whole view mapped onto the quadrilateral whose corners receive the view's top-left,
  // top-right, bottom-right and bottom-left, as two triangles (TL TR BR and TL BR BL) with an
  // affine mapping each. A quad equal to the view's rectangle draws exactly what DrawImage draws.
  void DrawImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                     const ImageView& view, int transparent);

  // The framebuffer, kScreenWidth x kScreenHeight, row after row.
  std::span<const uint32_t> Pixels() const { return pixels_; }
  std::span<uint32_t> Pixels() { return pixels_; }
  uint32_t Pixel(int x, int y) const { return pixels_[size_t(y) * kScreenWidth + size_t(x)]; }

 private:
  RowBlender Blender(bool ignoreAlpha, bool srcOpaque) const;
  void DrawAffine(const double inverse[6], double top, double bottom, const ImageView& view,
                  int transparent);
  void DrawTriangle(const double* screen, const double* texture, const ImageView& view,
                    const RowBlender& blend);

  std::vector<uint32_t> pixels_;            // 0xFFRRGGBB, stride kScreenWidth
  int mode_ = 0;                            // blend mode 0-3
  int param_ = 0;                           // blend parameter 0-255
  std::array<int, 3> tint_{255, 255, 255};  // red, green, blue factors 0-255
};

}  // namespace platform
