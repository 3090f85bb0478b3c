// icongen: draws the desktop icon of the installed game, a stylised ship of the player's own look
// (cool blue hull, white cockpit glint, cyan exhaust) crossing a small disc of space, at every size
// the icon theme asks for. Shapes are signed distance functions sampled 8 x 8 times per pixel, so
// every size is drawn from the same geometry with anti-aliased edges and a dark outline. Also the
// icon of the game's replay files: a page with a folded corner holding a screen of space and a
// play mark, in the same colours and outline.
// Usage: icongen OUTDIR   writes OUTDIR/hicolor/<N>x<N>/apps/zandrelle.png and
//                         OUTDIR/hicolor/<N>x<N>/mimetypes/application-x-zandrelle-replay.png.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

struct Vec {
  float x, y;  // icon units: 0-1 across the picture, y downwards
};

struct Rgba {
  float r, g, b, a;  // premultiplied, 0-1
};

constexpr std::array<int, 6> kSizes{16, 32, 48, 64, 128, 256};
constexpr int kSamplesPerAxis = 8;

Rgba Opaque(float r, float g, float b) { return {r / 255, g / 255, b / 255, 1}; }

Rgba Mix(Rgba a, Rgba b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Rgba WithAlpha(Rgba c, float alpha) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  return {c.r * alpha, c.g * alpha, c.b * alpha, c.a * alpha};
}

// Porter-Duff "over" for premultiplied colours.
void Over(Rgba& dst, Rgba src) {
  const float k = 1 - src.a;
  dst = {src.r + dst.r * k, src.g + dst.g * k, src.b + dst.b * k, src.a + dst.a * k};
}

// Signed distance to a closed polygon (negative inside), in icon units.
float PolygonDistance(std::span<const Vec> poly, Vec p) {
  float best = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec a = poly[j], b = poly[i];
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float wx = p.x - a.x, wy = p.y - a.y;
    const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    const float dx = wx - ex * t, dy = wy - ey * t;
    best = std::min(best, dx * dx + dy * dy);
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * ex / ey) inside = !inside;
  }
  return inside ? -std::sqrt(best) : std::sqrt(best);
}

// Approximate signed distance to an axis-aligned ellipse (exact for circles).
float EllipseDistance(Vec centre, float rx, float ry, Vec p) {
  const float nx = (p.x - centre.x) / rx, ny = (p.y - centre.y) / ry;
  return (std::sqrt(nx * nx + ny * ny) - 1) * std::min(rx, ry);
}

// Paints a shape: its fill where the distance is negative, then a dark rim of width outline.
void PaintShape(Rgba& dst, float distance, Rgba fill, float outline) {
  static const Rgba kOutline = Opaque(8, 12, 30);
  if (distance <= 0) {
    Over(dst, fill);
  } else if (distance <= outline) {
    Over(dst, kOutline);
  }
}

// The ship, nose to the right. Wings sweep back from the hull; the hull is a long arrowhead.
constexpr std::array<Vec, 8> kHull{{{0.88f, 0.50f},
                                    {0.70f, 0.43f},
                                    {0.50f, 0.39f},
                                    {0.30f, 0.39f},
                                    {0.20f, 0.43f},
                                    {0.20f, 0.57f},
                                    {0.30f, 0.61f},
                                    {0.62f, 0.59f}}};
constexpr std::array<Vec, 4> kUpperWing{
    {{0.56f, 0.41f}, {0.32f, 0.20f}, {0.22f, 0.20f}, {0.32f, 0.41f}}};
constexpr std::array<Vec, 4> kLowerWing{
    {{0.58f, 0.58f}, {0.34f, 0.81f}, {0.23f, 0.81f}, {0.33f, 0.59f}}};
constexpr std::array<Vec, 4> kStripe{
    {{0.80f, 0.505f}, {0.36f, 0.495f}, {0.32f, 0.525f}, {0.70f, 0.53f}}};

// Fixed stars inside the disc: position and radius.
struct Star {
  Vec at;
  float radius;
};
constexpr std::array<Star, 11> kStars{{{{0.22f, 0.30f}, 0.010f},
                                       {{0.70f, 0.20f}, 0.013f},
                                       {{0.80f, 0.34f}, 0.008f},
                                       {{0.42f, 0.16f}, 0.009f},
                                       {{0.15f, 0.62f}, 0.009f},
                                       {{0.60f, 0.76f}, 0.011f},
                                       {{0.45f, 0.86f}, 0.008f},
                                       {{0.86f, 0.62f}, 0.010f},
                                       {{0.30f, 0.88f}, 0.007f},
                                       {{0.55f, 0.28f}, 0.007f},
                                       {{0.12f, 0.45f}, 0.006f}}};

// The colour of one sample; pixel is the size of one icon pixel in icon units. The smallest icons
// leave out the planet and the stars, which would only blur into the ship there.
Rgba ShadeSample(Vec p, float pixel) {
  const float outline = std::max(pixel * 0.6f, 0.012f);
  const bool detailed = pixel < 1.0f / 24;
  Rgba c{0, 0, 0, 0};

  // Space disc: deep blue, lighter towards the upper left, with a thin bright rim.
  const Vec centre{0.5f, 0.5f};
  const float discRadius = 0.47f;
  const float disc = EllipseDistance(centre, discRadius, discRadius, p);
  if (disc <= 0) {
    const float light = std::hypot(p.x - 0.35f, p.y - 0.30f);
    Over(c, Mix(Opaque(34, 56, 120), Opaque(6, 9, 28), light / 0.75f));
    // A planet low on the right, lit on its upper-left limb.
    const Vec planet{0.86f, 1.02f};
    const float body = EllipseDistance(planet, 0.38f, 0.38f, p);
    if (detailed && body <= 0) {
      const float limb = std::hypot(p.x - (planet.x - 0.22f), p.y - (planet.y - 0.26f));
      Over(c, Mix(Opaque(80, 150, 170), Opaque(10, 30, 46), (limb - 0.10f) / 0.30f));
    }
    for (const Star& s : kStars) {
      const float d = EllipseDistance(s.at, s.radius, s.radius, p);
      if (detailed && d <= 0) Over(c, Opaque(230, 240, 255));
    }
    if (disc > -0.02f) Over(c, WithAlpha(Opaque(110, 160, 255), 0.8f));
  } else if (disc <= outline) {
    Over(c, Opaque(8, 12, 30));
  }

  // Exhaust: a cyan flame with a white core, fading to the left.
  const Vec flame{0.15f, 0.50f};
  const float fx = (p.x - flame.x) / 0.14f, fy = (p.y - flame.y) / 0.055f;
  const float glow = 1 - std::sqrt(fx * fx + fy * fy);
  if (glow > 0 && p.x < 0.22f) {
    Over(c, WithAlpha(Opaque(60, 220, 255), std::pow(glow, 0.7f)));
    const float core = 1 - std::hypot((p.x - 0.18f) / 0.07f, (p.y - 0.5f) / 0.025f);
    if (core > 0) Over(c, WithAlpha(Opaque(240, 255, 255), core * 1.5f));
  }

  // Wings, darker than the hull and lit from the upper left.
  const Rgba wingLight = Opaque(92, 140, 230), wingDark = Opaque(30, 56, 130);
  PaintShape(c, PolygonDistance(kUpperWing, p), Mix(wingLight, wingDark, (p.x - 0.2f) / 0.4f),
             outline);
  PaintShape(c, PolygonDistance(kLowerWing, p),
             Mix(wingLight, wingDark, (p.y - 0.55f) / 0.25f + 0.3f), outline);

  // Hull: near white on top, steel blue underneath.
  const float hull = PolygonDistance(kHull, p);
  PaintShape(c, hull, Mix(Opaque(236, 244, 255), Opaque(70, 104, 176), (p.y - 0.40f) / 0.20f),
             outline);
  if (hull <= 0) {
    // A cyan stripe along the flank, and a glint on the upper edge of the nose.
    if (PolygonDistance(kStripe, p) <= 0) Over(c, Opaque(50, 200, 240));
    const float glint = std::hypot((p.x - 0.60f) / 0.10f, (p.y - 0.425f) / 0.012f);
    if (glint < 1) Over(c, WithAlpha(Opaque(255, 255, 255), 1 - glint));
  }

  // Cockpit canopy: a dark glass bubble with a bright highlight at its upper left.
  const Vec canopy{0.60f, 0.455f};
  const float glass = EllipseDistance(canopy, 0.095f, 0.042f, p);
  if (glass <= std::max(pixel * 0.6f, 0.006f)) {
    if (glass > 0) {
      Over(c, Opaque(8, 12, 30));
    } else {
      const float shine = std::hypot((p.x - 0.575f) / 0.06f, (p.y - 0.44f) / 0.02f);
      Over(c, Mix(Opaque(200, 250, 255), Opaque(20, 90, 170), shine));
    }
  }
  return c;
}

// The replay file's icon: a light page, its upper right corner folded over, a dark screen of space
// on it and a cyan play mark in the screen.
constexpr std::array<Vec, 5> kPage{
    {{0.18f, 0.05f}, {0.64f, 0.05f}, {0.84f, 0.25f}, {0.84f, 0.95f}, {0.18f, 0.95f}}};
constexpr std::array<Vec, 3> kFold{{{0.64f, 0.05f}, {0.64f, 0.25f}, {0.84f, 0.25f}}};
constexpr std::array<Vec, 4> kScreen{{{0.26f, 0.34f}, {0.76f, 0.34f}, {0.76f, 0.80f}, {0.26f, 0.80f}}};
constexpr std::array<Vec, 3> kPlay{{{0.42f, 0.43f}, {0.64f, 0.57f}, {0.42f, 0.71f}}};
constexpr std::array<Star, 5> kScreenStars{{{{0.32f, 0.40f}, 0.010f},
                                            {{0.70f, 0.42f}, 0.009f},
                                            {{0.34f, 0.72f}, 0.008f},
                                            {{0.68f, 0.73f}, 0.010f},
                                            {{0.54f, 0.38f}, 0.007f}}};

Rgba ShadeReplaySample(Vec p, float pixel) {
  const float outline = std::max(pixel * 0.6f, 0.012f);
  const bool detailed = pixel < 1.0f / 24;
  Rgba c{0, 0, 0, 0};
  PaintShape(c, PolygonDistance(kPage, p),
             Mix(Opaque(240, 245, 255), Opaque(168, 184, 214), (p.y - 0.05f) / 0.9f + p.x * 0.3f),
             outline);
  PaintShape(c, PolygonDistance(kFold, p), Mix(Opaque(200, 214, 240), Opaque(130, 150, 190), p.x),
             outline);
  const float screen = PolygonDistance(kScreen, p);
  if (screen <= 0) {
    const float light = std::hypot(p.x - 0.30f, p.y - 0.36f);
    Over(c, Mix(Opaque(34, 56, 120), Opaque(6, 9, 28), light / 0.55f));
    for (const Star& s : kScreenStars) {
      if (detailed && EllipseDistance(s.at, s.radius, s.radius, p) <= 0) {
        Over(c, Opaque(230, 240, 255));
      }
    }
  } else if (screen <= outline) {
    Over(c, Opaque(8, 12, 30));
  }
  const float play = PolygonDistance(kPlay, p);
  PaintShape(c, play, Mix(Opaque(200, 250, 255), Opaque(40, 190, 240), (p.y - 0.45f) / 0.25f),
             outline * 0.7f);
  return c;
}

using Shader = Rgba (*)(Vec p, float pixel);

std::vector<uint8_t> RenderIcon(int size, Shader shade) {
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  const float pixel = 1.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgba sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSamplesPerAxis; ++sy) {
        for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
          const Vec p{(static_cast<float>(x) + (sx + 0.5f) / kSamplesPerAxis) * pixel,
                      (static_cast<float>(y) + (sy + 0.5f) / kSamplesPerAxis) * pixel};
          const Rgba s = shade(p, pixel);
          sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b, sum.a + s.a};
        }
      }
      const float n = kSamplesPerAxis * kSamplesPerAxis;
      const float a = sum.a / n;
      uint8_t* out = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      auto channel = [&](float premultiplied) {
        const float straight = a > 0 ? premultiplied / n / a : 0;
        return static_cast<uint8_t>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255));
      };
      out[0] = channel(sum.r);
      out[1] = channel(sum.g);
      out[2] = channel(sum.b);
      out[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }
  }
  return rgba;
}

bool WritePng(const std::filesystem::path& path, int size, const std::vector<uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
  if (!ok) std::fprintf(stderr, "icongen: %s: %s\n", path.c_str(), image.message);
  png_image_free(&image);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icongen OUTDIR\n");
    return 2;
  }
  struct Icon {
    const char* context;  // the theme's folder for the kind of icon
    const char* name;
    Shader shade;
  };
  constexpr std::array<Icon, 2> kIcons{{{"apps", "zandrelle", ShadeSample},
                                        {"mimetypes", "application-x-zandrelle-replay",
                                         ShadeReplaySample}}};
  const std::filesystem::path root = std::filesystem::path(argv[1]) / "hicolor";
  for (const int size : kSizes) {
    for (const Icon& icon : kIcons) {
      const auto dir = root / (std::to_string(size) + "x" + std::to_string(size)) / icon.context;
      std::error_code error;
      std::filesystem::create_directories(dir, error);
      if (error) {
        std::fprintf(stderr, "icongen: cannot make %s: %s\n", dir.c_str(), error.message().c_str());
        return 1;
      }
      if (!WritePng(dir / (std::string(icon.name) + ".png"), size, RenderIcon(size, icon.shade))) {
        return 1;
      }
    }
  }
  return 0;
}
