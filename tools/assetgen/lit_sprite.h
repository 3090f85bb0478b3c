// Shaded sprites built from parts: each part (polygon, ellipse, dome) raises a height field with a
// rounded bevel, carries a material, and the whole is lit from the upper left with diffuse light
// and a specular highlight, drawn at four times the size and reduced for anti-aliased edges, then
// given a dark outline. Every ship, enemy and item of the game is built this way, for one look.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "canvas.h"

struct Material {
  Rgb base;
  float specular = 0.45f;   // strength of the highlight
  float shininess = 24.0f;  // its tightness
  float emissive = 0.0f;    // share of the base colour that shines regardless of light
};

class LitSprite {
 public:
  LitSprite(int width, int height, int supersample = 4);
  // A part with a rounded bevel of `bevel` pixels rising `height` pixels above `base`.
  void Polygon(std::initializer_list<Point> pts, const Material& m, float bevel, float height = 2.0f,
               float base = 0.0f);
  void Polygon(const std::vector<Point>& pts, const Material& m, float bevel, float height = 2.0f,
               float base = 0.0f);
  void Ellipse(float cx, float cy, float rx, float ry, const Material& m, float bevel,
               float height = 2.0f, float base = 0.0f);
  // A spherical cap: canopies, eyes, lights.
  void Dome(float cx, float cy, float rx, float ry, const Material& m, float height, float base = 0.0f);
  // A groove cut into what is there: panel lines.
  void Groove(Point a, Point b, float width, float depth = 0.8f);
  // Shades, reduces and outlines.
  Canvas Render(Rgb outline = Rgb{0.03f, 0.04f, 0.08f}, float outlineWidth = 1.0f) const;

 private:
  void Apply(const std::vector<uint8_t>& inside, int x0, int y0, int x1, int y1, const Material& m,
             float bevel, float height, float base);
  int w_, h_, ss_, W_, H_;
  std::vector<float> height_;
  std::vector<int> material_;
  std::vector<Material> materials_;
};
