// The canvas primitives: anti-aliased shapes by 4 x 4 supersampling or by distance, soft glows,
// mask colouring and compositing. Everything is plain float arithmetic in a fixed order, so the
// same build draws the same pixels every run.
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate.
Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
// Bits above the lowest 24 are ignored. 0xFF8000 becomes 1.0, 128 / 255 = 0.502 and 0.
Rgb Hex(unsigned rgb) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f};
}

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Non-zero winding test of a point against a closed polygon.
bool InsidePolygon(std::span<const Point> pts, float x, float y) {
  int winding = 0;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const Point a = pts[i];
    // The modulo joins the last point back to the first, so callers need not repeat it.
    const Point b = pts[(i + 1) % n];
    // Counts the edges crossed by a ray from the point toward larger x, +1 for rising y and -1 for
    // falling. Each edge includes its lower y and excludes its upper one, so a vertex shared by
    // two edges is not counted twice and horizontal edges drop out.
    if (a.y <= y) {
      if (b.y > y && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) > 0) ++winding;
    } else if (b.y <= y && (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y) < 0) {
      --winding;
    }
  }
  return winding != 0;
}

}  // namespace

Mask PolygonMask(int w, int h, std::span<const Point> pts) {
  Mask m(w, h);
  // Fewer than three points enclose nothing; returning here also keeps pts[0] below from reading
  // an empty span.
  if (pts.size() < 3) return m;
  float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
  for (const Point& p : pts) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
  const int x1 = std::min(w - 1, static_cast<int>(std::ceil(maxX)));
  const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
  const int y1 = std::min(h - 1, static_cast<int>(std::ceil(maxY)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          // Samples sit at 0.125, 0.375, 0.625 and 0.875 on each axis. A pixel with 8 of its 16
          // samples inside gets coverage 0.5.
          if (InsidePolygon(pts, x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f)) ++hits;
        }
      }
      m.Ref(x, y) = hits / 16.0f;
    }
  }
  return m;
}

Mask Dilate(const Mask& m, float radius) {
  Mask out(m.width, m.height);
  // The weight below reaches zero at radius + 0.5, so one pixel beyond the rounded-up radius is
  // enough to search.
  const int r = static_cast<int>(std::ceil(radius)) + 1;
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) {
      float best = 0;
      for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
          const float v = m.At(x + dx, y + dy);
          // The weight is at most 1, so a value no larger than the best so far cannot win and the
          // square root is skipped.
          if (v <= best) continue;
          const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
          // Gives the soft edge: with radius 2, a full pixel at distance 1 counts 1.0, at distance
          // 2 it counts 0.5, and from 2.5 on nothing.
          const float k = Clamp01(radius + 0.5f - d);
          best = std::max(best, v * k);
        }
      }
      out.Ref(x, y) = best;
    }
  }
  return out;
}

Mask Shifted(const Mask& m, int dx, int dy) {
  Mask out(m.width, m.height);
  for (int y = 0; y < m.height; ++y) {
    // Reads backwards from the target, so positive dx moves the picture right and positive dy
    // moves it down.
    for (int x = 0; x < m.width; ++x) out.Ref(x, y) = m.At(x - dx, y - dy);
  }
  return out;
}

// Each pass averages rows from a into b, then columns from b back into a, so a holds the result
// after every pass. A radius of 0 leaves the mask unchanged.
Mask Blurred(const Mask& m, int radius) {
  Mask a = m;
  Mask b(m.width, m.height);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < m.height; ++y) {
      for (int x = 0; x < m.width; ++x) {
        float s = 0;
        for (int k = -radius; k <= radius; ++k) s += a.At(x + k, y);
        // Divides by the full window even at the border, where At supplies zeros, so shapes
        // touching the edge fade there. Leave a margin of 3 * radius to keep the whole blur.
        b.Ref(x, y) = s / (2 * radius + 1);
      }
    }
    for (int y = 0; y < m.height; ++y) {
      for (int x = 0; x < m.width; ++x) {
        float s = 0;
        for (int k = -radius; k <= radius; ++k) s += b.At(x, y + k);
        a.Ref(x, y) = s / (2 * radius + 1);
      }
    }
  }
  return a;
}

// Pixels start as transparent black.
Canvas::Canvas(int w, int h) : width_(w), height_(h), px_(static_cast<size_t>(w) * h) {}

// c is a plain colour, not premultiplied; the multiplication by a happens here. White at 0.5 over
// an empty pixel stores 0.5 in all four channels, and a second time gives 0.75.
void Canvas::Over(int x, int y, Rgb c, float a) {
  if (!Inside(x, y) || a <= 0) return;
  a = Clamp01(a);
  Rgba& d = Ref(x, y);
  d.r = c.r * a + d.r * (1 - a);
  d.g = c.g * a + d.g * (1 - a);
  d.b = c.b * a + d.b * (1 - a);
  d.a = a + d.a * (1 - a);
}

void Canvas::Add(int x, int y, Rgb c, float k) {
  if (!Inside(x, y) || k <= 0) return;
  Rgba& d = Ref(x, y);
  // Colour is left unclamped, so overlapping glows can exceed 1; only alpha is capped. Raising
  // alpha to the brightest channel lets light added to an empty pixel show up when the canvas is
  // composited.
  d.r += c.r * k;
  d.g += c.g * k;
  d.b += c.b * k;
  d.a = std::min(1.0f, std::max({d.a, d.r, d.g, d.b}));
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, Rgb c, float a) {
  for (int y = std::max(0, static_cast<int>(y0)); y < std::min(height_, static_cast<int>(std::ceil(y1))); ++y) {
    // Coverage is the overlap of the row with the rectangle. From y0 = 1.25 to y1 = 3.5, rows 1, 2
    // and 3 get 0.75, 1 and 0.5; corners multiply this by the column's share.
    const float cy = Clamp01(std::min(y + 1.0f, y1) - std::max(static_cast<float>(y), y0));
    for (int x = std::max(0, static_cast<int>(x0)); x < std::min(width_, static_cast<int>(std::ceil(x1))); ++x) {
      const float cx = Clamp01(std::min(x + 1.0f, x1) - std::max(static_cast<float>(x), x0));
      Over(x, y, c, a * cx * cy);
    }
  }
}

void Canvas::FillPolygon(std::span<const Point> pts, Rgb c, float a) {
  const Mask m = PolygonMask(width_, height_, pts);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (m.At(x, y) > 0) Over(x, y, c, a * m.At(x, y));
    }
  }
}

void Canvas::FillEllipse(float cx, float cy, float rx, float ry, Rgb c, float a) {
  const int x0 = std::max(0, static_cast<int>(cx - rx - 2));
  const int x1 = std::min(width_ - 1, static_cast<int>(cx + rx + 2));
  const int y0 = std::max(0, static_cast<int>(cy - ry - 2));
  const int y1 = std::min(height_ - 1, static_cast<int>(cy + ry + 2));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float dx = (x + 0.5f - cx) / rx;
      const float dy = (y + 0.5f - cy) / ry;
      const float d = std::sqrt(dx * dx + dy * dy);
      // Signed distance in pixels, approximately, along the smaller radius.
      const float edge = (1.0f - d) * std::min(rx, ry);
      // The half-pixel offset centres the soft edge on the outline: for a circle of radius 10, a
      // pixel centre at distance 9.5 is full, at 10 half and at 10.5 empty.
      Over(x, y, c, a * Clamp01(edge + 0.5f));
    }
  }
}

void Canvas::Capsule(Point p0, Point p1, float radius, Rgb c, float a) {
  const int x0 = std::max(0, static_cast<int>(std::min(p0.x, p1.x) - radius - 2));
  const int x1 = std::min(width_ - 1, static_cast<int>(std::max(p0.x, p1.x) + radius + 2));
  const int y0 = std::max(0, static_cast<int>(std::min(p0.y, p1.y) - radius - 2));
  const int y1 = std::min(height_ - 1, static_cast<int>(std::max(p0.y, p1.y) + radius + 2));
  const float vx = p1.x - p0.x, vy = p1.y - p0.y;
  // The lower bound avoids dividing by zero when both ends coincide, in which case the line
  // becomes a round dot.
  const float len2 = std::max(1e-6f, vx * vx + vy * vy);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float px = x + 0.5f - p0.x, py = y + 0.5f - p0.y;
      // t is the nearest position along the segment. Clamping it to the ends measures distance
      // from the end point beyond them, which makes the round caps.
      const float t = Clamp01((px * vx + py * vy) / len2);
      const float dx = px - vx * t, dy = py - vy * t;
      const float d = std::sqrt(dx * dx + dy * dy);
      Over(x, y, c, a * Clamp01(radius - d + 0.5f));
    }
  }
}

void Canvas::Glow(float cx, float cy, float r, Rgb c, float strength, float power) {
  GlowEllipse(cx, cy, r, r, c, strength, power);
}

void Canvas::GlowEllipse(float cx, float cy, float rx, float ry, Rgb c, float strength,
                         float power) {
  const int x0 = std::max(0, static_cast<int>(cx - rx - 1));
  const int x1 = std::min(width_ - 1, static_cast<int>(cx + rx + 1));
  const int y0 = std::max(0, static_cast<int>(cy - ry - 1));
  const int y1 = std::min(height_ - 1, static_cast<int>(cy + ry + 1));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      const float d = std::sqrt(dx * dx + dy * dy);
      // Outside the ellipse the base of pow would be negative. Inside, light falls to zero at the
      // rim: halfway out with power 2 it is 0.25 of the strength.
      if (d >= 1) continue;
      Add(x, y, c, strength * std::pow(1 - d, power));
    }
  }
}

void Canvas::FillMask(const Mask& m, int dx, int dy, const std::function<Rgb(int, int)>& shader,
                      float a) {
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) {
      const float v = m.At(x, y);
      // The shader receives canvas coordinates, not mask coordinates, so a gradient stays fixed to
      // the canvas when the mask is moved.
      if (v > 0 && Inside(x + dx, y + dy)) Over(x + dx, y + dy, shader(x + dx, y + dy), v * a);
    }
  }
}

void Canvas::AddMask(const Mask& m, int dx, int dy, Rgb c, float strength) {
  for (int y = 0; y < m.height; ++y) {
    for (int x = 0; x < m.width; ++x) {
      const float v = m.At(x, y);
      // No bounds test is needed here because Add ignores pixels outside the canvas.
      if (v > 0) Add(x + dx, y + dy, c, v * strength);
    }
  }
}

void Canvas::DrawOver(const Canvas& src, int dx, int dy, float opacity) {
  for (int y = 0; y < src.height_; ++y) {
    for (int x = 0; x < src.width_; ++x) {
      if (!Inside(x + dx, y + dy)) continue;
      const Rgba s = src.At(x, y);
      const float a = s.a * opacity;
      if (a <= 0) continue;
      Rgba& d = Ref(x + dx, y + dy);
      // The source colour already contains its alpha, so it is scaled by opacity alone; using a
      // would apply alpha twice. Red 0.5 with alpha 0.5 at opacity 0.5 adds 0.25 and keeps 0.75 of
      // what lies below.
      d.r = s.r * opacity + d.r * (1 - a);
      d.g = s.g * opacity + d.g * (1 - a);
      d.b = s.b * opacity + d.b * (1 - a);
      d.a = a + d.a * (1 - a);
    }
  }
}

void Canvas::DrawAdd(const Canvas& src, int dx, int dy, float strength) {
  for (int y = 0; y < src.height_; ++y) {
    for (int x = 0; x < src.width_; ++x) {
      const Rgba s = src.At(x, y);
      if (s.a <= 0 && s.r <= 0 && s.g <= 0 && s.b <= 0) continue;
      if (!Inside(x + dx, y + dy)) continue;
      Rgba& d = Ref(x + dx, y + dy);
      d.r += s.r * strength;
      d.g += s.g * strength;
      d.b += s.b * strength;
      // Colours simply sum, but alpha combines as in source-over, so it approaches 1 instead of
      // adding up past it.
      d.a = std::min(1.0f, d.a + s.a * strength * (1 - d.a));
    }
  }
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      // The result keeps the requested size; parts reaching beyond this canvas stay transparent.
      if (Inside(x + i, y + j)) out.Ref(i, j) = At(x + i, y + j);
    }
  }
  return out;
}

Mask Canvas::Alpha() const {
  Mask m(width_, height_);
  for (size_t i = 0; i < px_.size(); ++i) m.v[i] = Clamp01(px_[i].a);
  return m;
}

void Canvas::Outline(Rgb c, float thickness, float strength) {
  // Taken from the alpha before any pixel changes, so the outline does not grow from itself.
  const Mask grown = Dilate(Alpha(), thickness);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      Rgba& d = Ref(x, y);
      const float oa = grown.At(x, y) * strength;
      // The outline goes under: d = d over outline.
      const float under = oa * (1 - d.a);
      // Only the share the picture leaves open is filled, so opaque pixels are untouched. At alpha
      // 0.25 under a full outline, 0.75 is added and alpha reaches 1.
      d.r += c.r * under;
      d.g += c.g * under;
      d.b += c.b * under;
      d.a += under;
    }
  }
}

void Canvas::Fade(float k) {
  // All four channels are scaled together to keep the pixels premultiplied.
  for (Rgba& p : px_) {
    p.r *= k;
    p.g *= k;
    p.b *= k;
    p.a *= k;
  }
}

void Canvas::MakeAdditive() {
  for (Rgba& p : px_) {
    // Clamping before taking the maximum keeps alpha within 1: a pixel of 1.4, 0.5, 0 becomes 1,
    // 0.5, 0 with alpha 1.
    p.r = Clamp01(p.r);
    p.g = Clamp01(p.g);
    p.b = Clamp01(p.b);
    p.a = std::max({p.r, p.g, p.b});
  }
}
