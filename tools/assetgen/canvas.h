// The drawing surface of the picture generator: a float RGBA picture with premultiplied alpha and
// the few anti-aliased primitives every sprite, sheet and background is built from (polygons,
// ellipses, soft glows, capsules, masks), plus the compositing of one canvas onto another.
// Pixel centres sit at (x + 0.5, y + 0.5); coordinates are floats in pixels.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

struct Rgb {
  float r = 0, g = 0, b = 0;
};
Rgb Mix(Rgb a, Rgb b, float t);
Rgb Scale(Rgb c, float k);
Rgb Hex(unsigned rgb);  // 0xRRGGBB

// One pixel, premultiplied: r, g, b already multiplied by a.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

struct Point {
  float x = 0, y = 0;
};

// Coverage 0-1 per pixel: text, shapes and outlines before they are coloured.
struct Mask {
  int width = 0, height = 0;
  std::vector<float> v;
  Mask() = default;
  Mask(int w, int h) : width(w), height(h), v(static_cast<size_t>(w) * h, 0.0f) {}
  float At(int x, int y) const {
    return (x < 0 || y < 0 || x >= width || y >= height) ? 0.0f : v[static_cast<size_t>(y) * width + x];
  }
  float& Ref(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
};

// Grows a mask by radius pixels with soft edges (a round max filter).
Mask Dilate(const Mask& m, float radius);
// Shifts a mask, filling with zero.
Mask Shifted(const Mask& m, int dx, int dy);
// A gaussian-like blur made of three box passes.
Mask Blurred(const Mask& m, int radius);

class Canvas {
 public:
  Canvas() = default;
  Canvas(int w, int h);
  int width() const { return width_; }
  int height() const { return height_; }
  Rgba& Ref(int x, int y) { return px_[static_cast<size_t>(y) * width_ + x]; }
  const Rgba& At(int x, int y) const { return px_[static_cast<size_t>(y) * width_ + x]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Source-over with colour c at coverage a (0-1).
  void Over(int x, int y, Rgb c, float a);
  // Adds light: colour c times strength k, alpha grows by the brightest channel (for glows).
  void Add(int x, int y, Rgb c, float k);

  void FillRect(float x0, float y0, float x1, float y1, Rgb c, float a = 1.0f);
  void FillPolygon(std::span<const Point> pts, Rgb c, float a = 1.0f);
  void FillEllipse(float cx, float cy, float rx, float ry, Rgb c, float a = 1.0f);
  // A thick line with round ends.
  void Capsule(Point p0, Point p1, float radius, Rgb c, float a = 1.0f);
  // Additive soft light: (1 - d / r) ^ power, scaled by strength.
  void Glow(float cx, float cy, float r, Rgb c, float strength, float power = 2.0f);
  void GlowEllipse(float cx, float cy, float rx, float ry, Rgb c, float strength, float power = 2.0f);
  // Colours a mask: the shader gives the colour at each pixel; the mask the coverage.
  void FillMask(const Mask& m, int dx, int dy, const std::function<Rgb(int, int)>& shader,
                float a = 1.0f);
  void AddMask(const Mask& m, int dx, int dy, Rgb c, float strength);

  // Draws another canvas over this one, source-over or additive.
  void DrawOver(const Canvas& src, int dx, int dy, float opacity = 1.0f);
  void DrawAdd(const Canvas& src, int dx, int dy, float strength = 1.0f);
  // The part (x, y, w, h) as a new canvas.
  Canvas Crop(int x, int y, int w, int h) const;

  // Coverage of this canvas's alpha as a mask.
  Mask Alpha() const;
  // Puts a dark outline of the given thickness under the picture.
  void Outline(Rgb c, float thickness, float strength = 1.0f);
  // Multiplies every alpha (and colour) by k.
  void Fade(float k);
  // Alpha = brightest channel: a picture meant for additive drawing that reads the same whether
  // the renderer weights additive drawing by alpha or not.
  void MakeAdditive();

 private:
  int width_ = 0, height_ = 0;
  std::vector<Rgba> px_;
};

// Polygon coverage as a mask (4 x 4 samples per pixel, non-zero winding).
Mask PolygonMask(int w, int h, std::span<const Point> pts);
