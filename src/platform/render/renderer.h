// The software renderer: every picture, box and text the game draws lands in one 640 x 480
// framebuffer of opaque 0xFFRRGGBB pixels, which the backends present or save. Drawing follows the
// blend mode and tint in force, clips at every edge and never touches memory outside the screen or
// the picture, whatever the coordinates (huge, negative, NaN). Drawings are made at once, or kept
// as a list and made band by band of rows when the pixels are next read, so each band's pixels
// stay in the cache while every drawing that reaches it is blended, and the bands can be shared out
// among threads; either way every pixel comes out the same. Internal to the platform layer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/render/blend_kernels.h"
#include "platform/render/picture.h"

namespace platform {

constexpr int kScreenWidth = 640;   // pixels
constexpr int kScreenHeight = 480;  // pixels

class Renderer {
 public:
  enum class Drawing {
    kAtOnce,  // each drawing changes the framebuffer before its call returns
    kBanded,  // drawings are kept, and made band by band when the pixels are read
  };
  // threads: for kBanded, how many threads share the bands (the reading thread is one of them);
  // 0 means one per processor this process may run on.
  explicit Renderer(Drawing drawing = Drawing::kAtOnce, int threads = 0);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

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

  // Makes every drawing kept so far.
  void Flush();
  // The framebuffer with every drawing made, kScreenWidth x kScreenHeight, row after row.
  std::span<uint32_t> Pixels() {
    Flush();
    return pixels_;
  }
  uint32_t Pixel(int x, int y) {
    Flush();
    return pixels_[size_t(y) * kScreenWidth + size_t(x)];
  }
  // Threads that share the bands of a flush (1 draws on the reading thread alone).
  int Threads() const { return threads_; }

 private:
  // Forgets every drawing kept so far, with the data its commands point into.
  void DropKept();
  // Keeps the picture of a kept drawing alive until the drawing is made.
  void Keep(const std::shared_ptr<const Picture>& picture);
  // The helper threads, made the first time drawings are shared out; null when none could start
  // (the renderer then draws on the caller's thread alone).
  class Workers;
  Workers* Helpers();
  struct Command;
  struct Stretch;
  struct Affine;
  struct Triangle;

  RowBlender Blender(bool ignoreAlpha, bool srcOpaque) const;
  void FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, const FillBlender& fill);
  void DrawAffine(const double inverse[6], double top, double bottom, const ImageView& view,
                  int transparent);
  void DrawTriangle(const double* screen, const double* texture, const ImageView& view,
                    const RowBlender& blend);
  // Draws the command now or keeps it, as the renderer's drawing is; a kept command's picture
  // (none for a box) is kept alive until it is drawn. hidesAll: the command replaces every pixel
  // of the screen, so nothing kept before it needs drawing.
  void Submit(const Command& command, const std::shared_ptr<const Picture>& picture,
              bool hidesAll = false);
  // Where the framebuffer and the kept lists lie now.
  struct Places;
  Places Here();
  // Rows [from, to) of a command, inside its own rows.
  static void Execute(const Places& at, const Command& command, int from, int to);
  static void DrawStretchRows(uint32_t* pixels, const Stretch& stretch, const Command& command,
                              int from, int to);
  static void DrawAffineRows(uint32_t* pixels, const Affine& affine, int from, int to);
  static void DrawTriangleRows(uint32_t* pixels, const Triangle& triangle, int from, int to);
  // The kept commands [from, to) of those that reach the band, in the order they came.
  static void DrawBand(const Places& at, int band, uint32_t from, uint32_t to);

  std::vector<uint32_t> pixels_;  // 0xFFRRGGBB, stride kScreenWidth
  Drawing drawing_;
  int threads_ = 1;
  std::vector<Command> commands_;   // kept drawings, oldest first
  std::vector<Stretch> stretches_;  // their larger parts, by kind
  std::vector<Affine> affines_;
  std::vector<Triangle> triangles_;
  std::vector<std::vector<uint32_t>> bands_;  // per band of rows, the commands reaching it
  // Pictures of kept drawings, so a picture let go of meanwhile lives until it is drawn.
  std::vector<std::shared_ptr<const Picture>> kept_;
  // The pictures kept lately, by a hash of their address: a picture found here is in kept_
  // already, and is not counted in again (each count is shared with other threads, and dear).
  std::array<const Picture*, 64> recentKept_{};
  std::unique_ptr<Workers> workers_;        // made when drawings are first shared out
  int mode_ = 0;                            // blend mode 0-3
  int param_ = 0;                           // blend parameter 0-255
  std::array<int, 3> tint_{255, 255, 255};  // red, green, blue factors 0-255
};

}  // namespace platform
