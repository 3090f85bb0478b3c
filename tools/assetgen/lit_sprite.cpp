// The lit-part sprite builder: parts are rasterised at high resolution, each with its own distance
// to its edge (a chamfer transform) shaping a rounded bevel; normals come from the height field,
// light from the upper left.
#include "lit_sprite.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Sums signed crossings of the row at y, so outlines of either direction fill, and overlaps wound
// the same way stay solid. Each edge owns its lower y but not its upper one, so a vertex exactly
// on the row is not counted twice and horizontal edges are skipped.
bool InsideNonZero(const std::vector<Point>& pts, float x, float y) {
  int winding = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Point a = pts[i], b = pts[(i + 1) % pts.size()];
    const float cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
    if (a.y <= y) {
      if (b.y > y && cross > 0) ++winding;
    } else if (b.y <= y && cross < 0) {
      --winding;
    }
  }
  return winding != 0;
}

}  // namespace

// The initialisers of height_ and material_ read W_ and H_, so those must stay declared before
// them in the class. A material of -1 marks a sample no part has covered.
LitSprite::LitSprite(int width, int height, int supersample)
    : w_(width), h_(height), ss_(supersample), W_(width * supersample), H_(height * supersample),
      height_(static_cast<size_t>(W_) * H_, 0.0f), material_(static_cast<size_t>(W_) * H_, -1) {}

void LitSprite::Polygon(std::initializer_list<Point> pts, const Material& m, float bevel,
                        float height, float base) {
  Polygon(std::vector<Point>(pts), m, bevel, height, base);
}

void LitSprite::Polygon(const std::vector<Point>& pts, const Material& m, float bevel, float height,
                        float base) {
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const Point& p : pts) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // The box is in high-resolution pixels with one to spare, clipped to the sprite: at supersample
  // 4 a minX of 8.5 gives 34 - 1 = 33.
  const int x0 = std::max(0, static_cast<int>(minX * ss_) - 1);
  const int x1 = std::min(W_ - 1, static_cast<int>(maxX * ss_) + 1);
  const int y0 = std::max(0, static_cast<int>(minY * ss_) - 1);
  const int y1 = std::min(H_ - 1, static_cast<int>(maxY * ss_) + 1);
  std::vector<uint8_t> inside(static_cast<size_t>(W_) * H_, 0);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // Tests the sample's centre in final-pixel units: column 34 at supersample 4 is 34.5 / 4 =
      // 8.625.
      inside[static_cast<size_t>(y) * W_ + x] =
          InsideNonZero(pts, (x + 0.5f) / ss_, (y + 0.5f) / ss_) ? 1 : 0;
    }
  }
  Apply(inside, x0, y0, x1, y1, m, bevel, height, base);
}

void LitSprite::Ellipse(float cx, float cy, float rx, float ry, const Material& m, float bevel,
                        float height, float base) {
  const int x0 = std::max(0, static_cast<int>((cx - rx) * ss_) - 1);
  const int x1 = std::min(W_ - 1, static_cast<int>((cx + rx) * ss_) + 1);
  const int y0 = std::max(0, static_cast<int>((cy - ry) * ss_) - 1);
  const int y1 = std::min(H_ - 1, static_cast<int>((cy + ry) * ss_) + 1);
  std::vector<uint8_t> inside(static_cast<size_t>(W_) * H_, 0);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float dx = ((x + 0.5f) / ss_ - cx) / rx, dy = ((y + 0.5f) / ss_ - cy) / ry;
      inside[static_cast<size_t>(y) * W_ + x] = dx * dx + dy * dy < 1.0f ? 1 : 0;
    }
  }
  Apply(inside, x0, y0, x1, y1, m, bevel, height, base);
}

// Writes its heights directly instead of going through Apply, because the whole cap is curved and
// needs no edge distance. Like the other parts it replaces what lies beneath, even where that was
// higher.
void LitSprite::Dome(float cx, float cy, float rx, float ry, const Material& m, float height,
                     float base) {
  const int index = static_cast<int>(materials_.size());
  materials_.push_back(m);
  for (int y = std::max(0, static_cast<int>((cy - ry) * ss_)); y < std::min(H_, static_cast<int>((cy + ry) * ss_) + 1); ++y) {
    for (int x = std::max(0, static_cast<int>((cx - rx) * ss_)); x < std::min(W_, static_cast<int>((cx + rx) * ss_) + 1); ++x) {
      const float dx = ((x + 0.5f) / ss_ - cx) / rx, dy = ((y + 0.5f) / ss_ - cy) / ry;
      const float r2 = dx * dx + dy * dy;
      if (r2 >= 1.0f) continue;
      const size_t i = static_cast<size_t>(y) * W_ + x;
      // Full height at the centre, falling to base at the rim: at 0.6 of the radius, r2 is 0.36
      // and the rise is 0.8 of height.
      height_[i] = base + height * std::sqrt(1.0f - r2);
      material_[i] = index;
    }
  }
}

void LitSprite::Groove(Point a, Point b, float width, float depth) {
  const float vx = b.x - a.x, vy = b.y - a.y;
  // The floor avoids dividing by zero when both ends coincide; t is then 0 and the groove becomes
  // a round dent.
  const float len2 = std::max(1e-6f, vx * vx + vy * vy);
  for (int y = 0; y < H_; ++y) {
    for (int x = 0; x < W_; ++x) {
      const size_t i = static_cast<size_t>(y) * W_ + x;
      // Only covered samples are cut, so a groove must follow the parts it marks; a part drawn
      // later overwrites it.
      if (material_[i] < 0) continue;
      const float px = (x + 0.5f) / ss_ - a.x, py = (y + 0.5f) / ss_ - a.y;
      const float t = std::clamp((px * vx + py * vy) / len2, 0.0f, 1.0f);
      const float dx = px - vx * t, dy = py - vy * t;
      const float d = std::sqrt(dx * dx + dy * dy);
      // A V-shaped cut, deepest on the centre line: width 0.6 and depth 0.8 remove 0.4 at a
      // distance of 0.15.
      if (d < width * 0.5f) height_[i] -= depth * (1.0f - d / (width * 0.5f));
    }
  }
}

void LitSprite::Apply(const std::vector<uint8_t>& inside, int x0, int y0, int x1, int y1,
                      const Material& m, float bevel, float height, float base) {
  // Chamfer distance to the part's edge, in high-resolution pixels.
  const int bw = x1 - x0 + 3, bh = y1 - y0 + 3;
  // One extra cell on each side stays at zero, so the passes below need no bounds checks and a
  // part cut off by the sprite's border gets a bevel there too.
  std::vector<float> dist(static_cast<size_t>(bw) * bh, 0.0f);
  auto D = [&](int x, int y) -> float& { return dist[static_cast<size_t>(y) * bw + x]; };
  for (int y = 0; y < bh; ++y) {
    for (int x = 0; x < bw; ++x) {
      const int gx = x + x0 - 1, gy = y + y0 - 1;
      const bool in = gx >= 0 && gy >= 0 && gx < W_ && gy < H_ && inside[static_cast<size_t>(gy) * W_ + gx];
      D(x, y) = in ? 1e9f : 0.0f;
    }
  }
  constexpr float kDiag = 1.41421356f;
  // The first pass carries distances from the left and from above, the second from the right and
  // from below. Each reads neighbours it has already updated, so the scan directions matter. A
  // cell two across and one down from the nearest outside cell gets 1 + 1.414 = 2.414.
  for (int y = 1; y < bh; ++y) {
    for (int x = 1; x < bw - 1; ++x) {
      float& d = D(x, y);
      d = std::min({d, D(x - 1, y) + 1, D(x, y - 1) + 1, D(x - 1, y - 1) + kDiag, D(x + 1, y - 1) + kDiag});
    }
  }
  for (int y = bh - 2; y >= 0; --y) {
    for (int x = bw - 2; x >= 1; --x) {
      float& d = D(x, y);
      d = std::min({d, D(x + 1, y) + 1, D(x, y + 1) + 1, D(x + 1, y + 1) + kDiag, D(x - 1, y + 1) + kDiag});
    }
  }
  const int index = static_cast<int>(materials_.size());
  materials_.push_back(m);
  // The bevel is converted to high-resolution pixels. The minimum of 0.5 prevents a division by
  // zero and makes a bevel of 0 a sheer wall, since the outermost inside cells (distance 1)
  // already reach t = 1.
  const float bevelHi = std::max(0.5f, bevel * ss_);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const size_t i = static_cast<size_t>(y) * W_ + x;
      if (!inside[i]) continue;
      // Distances run between pixel centres, so half a pixel is taken off to measure from the edge
      // itself. With a bevel of 1 at supersample 4, the outermost cell has t = 0.5 / 4 = 0.125, u
      // = 0.875 and about 0.48 of the height; from t = 1 inward the part is flat.
      const float t = std::min(1.0f, (D(x - x0 + 1, y - y0 + 1) - 0.5f) / bevelHi);
      const float u = 1.0f - std::max(0.0f, t);
      height_[i] = base + height * std::sqrt(std::max(0.0f, 1.0f - u * u));
      material_[i] = index;
    }
  }
}

Canvas LitSprite::Render(Rgb outline, float outlineWidth) const {
  Canvas out(w_, h_);
  const float lx = -0.55f, ly = -0.65f, lz = 0.75f;  // toward the light: upper left, in front
  const float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
  const float Lx = lx / ll, Ly = ly / ll, Lz = lz / ll;
  // The half vector between the light and a viewer straight ahead at (0, 0, 1); the highlight
  // peaks where the normal matches it.
  float hx = Lx, hy = Ly, hz = Lz + 1.0f;
  const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  hx /= hl;
  hy /= hl;
  hz /= hl;
  auto H = [&](int x, int y) {
    x = std::clamp(x, 0, W_ - 1);
    y = std::clamp(y, 0, H_ - 1);
    return height_[static_cast<size_t>(y) * W_ + x];
  };
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      float r = 0, g = 0, b = 0, cover = 0;
      for (int sy = 0; sy < ss_; ++sy) {
        for (int sx = 0; sx < ss_; ++sx) {
          const int X = x * ss_ + sx, Y = y * ss_ + sy;
          const int mi = material_[static_cast<size_t>(Y) * W_ + X];
          // Empty samples add neither colour nor cover, which is what softens the silhouette.
          if (mi < 0) continue;
          const Material& m = materials_[mi];
          // Slopes per final pixel.
          const float dx = (H(X + 1, Y) - H(X - 1, Y)) * 0.5f * ss_;
          // The difference spans two samples, hence the 0.5, and ss_ turns it into a slope per
          // final pixel: a rise of 0.5 at supersample 4 gives 1. This keeps the shading
          // independent of the supersample factor.
          const float dy = (H(X, Y + 1) - H(X, Y - 1)) * 0.5f * ss_;
          float nx = -dx, ny = -dy, nz = 1.0f;
          const float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
          nx /= nl;
          ny /= nl;
          nz /= nl;
          const float diffuse = std::max(0.0f, nx * Lx + ny * Ly + nz * Lz);
          const float highlight = std::pow(std::max(0.0f, nx * hx + ny * hy + nz * hz), m.shininess) * m.specular;
          // A soft fall of light from the top of the sprite to its bottom.
          const float fall = 1.05f - 0.25f * (static_cast<float>(Y) / H_);
          // Emissive blends from lit colour to full base colour. A flat, non-emissive surface in
          // the top row has a diffuse of about 0.66, so k is about 0.92.
          const float k = (0.28f + 0.9f * diffuse) * fall * (1.0f - m.emissive) + m.emissive;
          // Clamped per sample, before averaging, so one very bright highlight cannot outweigh its
          // neighbours.
          r += std::min(1.0f, m.base.r * k + highlight);
          g += std::min(1.0f, m.base.g * k + highlight);
          b += std::min(1.0f, m.base.b * k + highlight);
          cover += 1;
        }
      }
      const float n = static_cast<float>(ss_ * ss_);
      Rgba& p = out.Ref(x, y);
      // Divides by all samples, not just the covered ones, so colour comes out premultiplied by
      // alpha: 8 of 16 covered gives half the colour and alpha 0.5.
      p.r = r / n;
      p.g = g / n;
      p.b = b / n;
      p.a = cover / n;
    }
  }
  if (outlineWidth > 0) out.Outline(outline, outlineWidth);
  return out;
}
