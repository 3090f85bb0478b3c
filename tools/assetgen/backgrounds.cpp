// The fourteen 640 x 480 backgrounds: ten level skies, each its own palette, and the title,
// ranking, configuration and quit pictures. Each is a dark gradient, a nebula of warped fractal
// noise, three layers of stars and, for most, a planet or moon lit from one side with a bright
// limb. They stay dark enough for every shot to read over them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "noise.h"
#include "picture_list.h"

namespace {

constexpr int kW = 640, kH = 480;

struct Planet {
  float x, y, r;         // centre and radius in pixels
  Rgb dark, light;       // surface colours
  Rgb atmosphere;        // rim glow
  float bands = 0;       // > 0: a gas giant with bands of this frequency
  float ring = 0;        // > 0: rings reaching this many radii
  float lightAngle = -2.4f;  // direction the light comes from, radians
};

struct Sky {
  uint32_t seed;
  Rgb top, bottom;         // gradient
  Rgb nebulaA, nebulaB;    // the two nebula colours
  float nebula;            // nebula strength
  float dust;              // strength of dark dust lanes
  int stars;               // number of faint stars
  Rgb starTint;
  std::vector<Planet> planets;
};

Rgb Add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// Nebula brightness and colour mix at a point, from warped noise.
void NebulaAt(const Sky& s, float x, float y, float& density, float& mix, float& lane) {
  const float u = x / kW * 3.2f, v = y / kW * 3.2f;
  const float wx = Fbm(u + 1.7f, v + 9.2f, s.seed + 1, 3) - 0.5f;
  const float wy = Fbm(u + 8.3f, v + 2.8f, s.seed + 2, 3) - 0.5f;
  const float n = Fbm(u + wx * 1.6f, v + wy * 1.6f, s.seed + 3, 5);
  density = std::pow(std::clamp((n - 0.38f) * 2.2f, 0.0f, 1.0f), 1.6f);
  mix = Fbm(u * 0.7f + 4.0f, v * 0.7f, s.seed + 4, 3);
  lane = std::clamp((Fbm(u * 1.8f + wx * 2, v * 1.8f + wy * 2, s.seed + 5, 4) - 0.52f) * 4.0f, 0.0f, 1.0f);
}

void DrawSkyAndNebula(Canvas& c, const Sky& s) {
  // The noise is smooth: evaluate it on a half-size grid and interpolate.
  constexpr int gw = kW / 2 + 1, gh = kH / 2 + 1;
  std::vector<float> dens(gw * gh), mixv(gw * gh), lanes(gw * gh);
  for (int gy = 0; gy < gh; ++gy) {
    for (int gx = 0; gx < gw; ++gx) {
      NebulaAt(s, gx * 2.0f, gy * 2.0f, dens[gy * gw + gx], mixv[gy * gw + gx], lanes[gy * gw + gx]);
    }
  }
  auto sample = [&](const std::vector<float>& g, int x, int y) {
    const int gx = x / 2, gy = y / 2;
    const float tx = (x % 2) * 0.5f, ty = (y % 2) * 0.5f;
    const float a = g[gy * gw + gx], b = g[gy * gw + gx + 1], cc = g[(gy + 1) * gw + gx], d = g[(gy + 1) * gw + gx + 1];
    return (a + (b - a) * tx) * (1 - ty) + (cc + (d - cc) * tx) * ty;
  };
  for (int y = 0; y < kH; ++y) {
    const Rgb base = Mix(s.top, s.bottom, y / static_cast<float>(kH - 1));
    for (int x = 0; x < kW; ++x) {
      const float d = sample(dens, x, y), m = sample(mixv, x, y), lane = sample(lanes, x, y);
      const Rgb neb = Scale(Mix(s.nebulaA, s.nebulaB, std::clamp((m - 0.3f) * 2.5f, 0.0f, 1.0f)), d * s.nebula);
      const Rgb col = Scale(Add(base, neb), 1.0f - lane * s.dust);
      c.Over(x, y, col, 1.0f);
    }
  }
}

void DrawStars(Canvas& c, const Sky& s) {
  Rng rng(s.seed * 31 + 7);
  for (int i = 0; i < s.stars; ++i) {
    const float x = rng.Range(0, kW), y = rng.Range(0, kH);
    const float b = std::pow(rng.Unit(), 3.0f) * 0.7f + 0.12f;
    const Rgb tint = Mix(Hex(0xFFFFFF), s.starTint, rng.Unit() * 0.7f);
    c.Glow(x, y, 1.3f, tint, b, 1.0f);
  }
  for (int i = 0; i < s.stars / 12; ++i) {
    const float x = rng.Range(0, kW), y = rng.Range(0, kH);
    const Rgb tint = Mix(Hex(0xFFFFFF), s.starTint, rng.Unit());
    c.Glow(x, y, 4.0f, tint, 0.5f, 2.5f);
    c.Glow(x, y, 1.5f, Hex(0xFFFFFF), 0.9f, 1.0f);
  }
  for (int i = 0; i < 5; ++i) {
    const float x = rng.Range(20, kW - 20), y = rng.Range(20, kH - 20);
    const Rgb tint = Mix(Hex(0xFFFFFF), s.starTint, 0.5f);
    c.Glow(x, y, 9.0f, tint, 0.35f, 3.0f);
    c.GlowEllipse(x, y, 14, 1.2f, tint, 0.6f, 1.5f);
    c.GlowEllipse(x, y, 1.2f, 14, tint, 0.6f, 1.5f);
    c.Glow(x, y, 2.0f, Hex(0xFFFFFF), 1.0f, 1.0f);
  }
}

void DrawRing(Canvas& c, const Planet& p, bool front) {
  if (p.ring <= 0) return;
  const float tilt = 0.22f;
  for (int y = static_cast<int>(p.y - p.r * p.ring * tilt - 2); y < p.y + p.r * p.ring * tilt + 2; ++y) {
    for (int x = static_cast<int>(p.x - p.r * p.ring - 2); x < p.x + p.r * p.ring + 2; ++x) {
      if (!c.Inside(x, y)) continue;
      const float dx = (x + 0.5f - p.x) / p.r, dy = (y + 0.5f - p.y) / (p.r * tilt);
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d < 1.35f || d > p.ring) continue;
      const bool isFront = y + 0.5f > p.y;
      if (isFront != front) continue;
      // Behind the planet the ring is hidden by the disc.
      const float pdx = (x + 0.5f - p.x) / p.r, pdy = (y + 0.5f - p.y) / p.r;
      if (!front && pdx * pdx + pdy * pdy < 1) continue;
      const float stripes = 0.55f + 0.45f * std::sin(d * 38.0f) * std::sin(d * 11.0f + 1.0f);
      const float edge = std::min(1.0f, std::min(d - 1.35f, p.ring - d) * 6);
      c.Over(x, y, Mix(p.dark, p.light, 0.55f), 0.55f * stripes * edge);
    }
  }
}

void DrawPlanet(Canvas& c, const Planet& p, uint32_t seed) {
  DrawRing(c, p, false);
  const float lx = std::cos(p.lightAngle), ly = std::sin(p.lightAngle);
  // Atmosphere halo.
  c.Glow(p.x + lx * p.r * 0.1f, p.y + ly * p.r * 0.1f, p.r * 1.18f, p.atmosphere, 0.25f, 2.0f);
  const int x0 = std::max(0, static_cast<int>(p.x - p.r - 2)), x1 = std::min(kW - 1, static_cast<int>(p.x + p.r + 2));
  const int y0 = std::max(0, static_cast<int>(p.y - p.r - 2)), y1 = std::min(kH - 1, static_cast<int>(p.y + p.r + 2));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float dx = (x + 0.5f - p.x) / p.r, dy = (y + 0.5f - p.y) / p.r;
      const float d2 = dx * dx + dy * dy;
      if (d2 >= 1.0f) continue;
      const float dz = std::sqrt(1 - d2);
      // Light from the side, a little toward the viewer.
      const float lit = std::clamp(dx * lx * 0.9f + dy * ly * 0.9f + dz * 0.25f, 0.0f, 1.0f);
      float tex;
      if (p.bands > 0) {
        tex = 0.5f + 0.5f * std::sin(dy * p.bands + Fbm(dx * 3, dy * 8, seed, 3) * 3.0f);
      } else {
        tex = Fbm(dx * 4 / (0.4f + dz) + 10, dy * 4 / (0.4f + dz), seed, 5);
      }
      Rgb col = Mix(p.dark, p.light, std::clamp(tex, 0.0f, 1.0f));
      col = Scale(col, 0.06f + 1.1f * std::pow(lit, 1.3f));
      // Bright limb on the lit side.
      const float rim = std::pow(1 - dz, 3.0f) * lit;
      col = Add(col, Scale(p.atmosphere, rim * 1.2f));
      const float edge = std::min(1.0f, (1 - std::sqrt(d2)) * p.r);
      c.Over(x, y, col, edge);
    }
  }
  DrawRing(c, p, true);
}

Canvas MakeSky(const Sky& s) {
  Canvas c(kW, kH);
  DrawSkyAndNebula(c, s);
  DrawStars(c, s);
  uint32_t k = 0;
  for (const Planet& p : s.planets) DrawPlanet(c, p, s.seed * 13 + (++k));
  return c;
}

std::vector<Sky> LevelSkies() {
  std::vector<Sky> skies;
  // 0: deep blue with a grey moon.
  skies.push_back({101, Hex(0x02040E), Hex(0x06102A), Hex(0x1838A0), Hex(0x2080C0), 0.55f, 0.35f, 700, Hex(0xA0C8FF),
                   {{520, 390, 70, Hex(0x2A2A30), Hex(0x9A9AA8), Hex(0x8090B0), 0, 0, -2.6f}}});
  // 1: violet nebula, ringed gas giant high on the right.
  skies.push_back({202, Hex(0x07020E), Hex(0x12061E), Hex(0x6A1A8A), Hex(0xC03A7A), 0.5f, 0.4f, 600, Hex(0xFFB0E0),
                   {{540, 80, 90, Hex(0x4A2050), Hex(0xD0A080), Hex(0xFF90C0), 14, 2.1f, 2.6f}}});
  // 2: emerald and teal, a small red dwarf far off.
  skies.push_back({303, Hex(0x010806), Hex(0x041410), Hex(0x0A6A50), Hex(0x30A080), 0.5f, 0.3f, 650, Hex(0xB0FFE0),
                   {{110, 110, 26, Hex(0x601008), Hex(0xFF6030), Hex(0xFF4020), 0, 0, 0.0f}}});
  // 3: rust desert world filling the bottom.
  skies.push_back({404, Hex(0x060203), Hex(0x140808), Hex(0x803018), Hex(0xC06020), 0.35f, 0.3f, 550, Hex(0xFFD0A0),
                   {{320, 900, 520, Hex(0x401808), Hex(0xC07038), Hex(0xFF8040), 0, 0, -1.5708f}}});
  // 4: crimson nebula torn by dust.
  skies.push_back({505, Hex(0x080102), Hex(0x180408), Hex(0x901020), Hex(0xE05030), 0.55f, 0.6f, 600, Hex(0xFFC0B0), {}});
  // 5: ice world with rings.
  skies.push_back({606, Hex(0x020810), Hex(0x061828), Hex(0x2070A0), Hex(0x70D0F0), 0.4f, 0.3f, 700, Hex(0xD0F0FF),
                   {{150, 330, 80, Hex(0x305070), Hex(0xE0F4FF), Hex(0x80E0FF), 0, 2.0f, -0.6f}}});
  // 6: golden haze and a dark moon.
  skies.push_back({707, Hex(0x080602), Hex(0x181004), Hex(0x806010), Hex(0xD0A040), 0.45f, 0.45f, 600, Hex(0xFFE8B0),
                   {{480, 140, 55, Hex(0x201810), Hex(0x807058), Hex(0xFFD080), 0, 0, 3.0f}}});
  // 7: deep purple with a blue giant star's glare.
  skies.push_back({808, Hex(0x04020C), Hex(0x0C0620), Hex(0x3020A0), Hex(0x8040C0), 0.55f, 0.35f, 800, Hex(0xC0C0FF),
                   {{90, 400, 110, Hex(0x101030), Hex(0x6060B0), Hex(0x8080FF), 9, 0, -0.8f}}});
  // 8: toxic green gas giant.
  skies.push_back({909, Hex(0x040602), Hex(0x0C1406), Hex(0x508010), Hex(0xA0C030), 0.4f, 0.45f, 600, Hex(0xF0FFB0),
                   {{560, 300, 120, Hex(0x203010), Hex(0xC0D070), Hex(0xD0FF60), 18, 0, 3.1f}}});
  // 9: near black, a blue star cluster and a red planet.
  skies.push_back({1010, Hex(0x010104), Hex(0x040410), Hex(0x1030A0), Hex(0xA02040), 0.45f, 0.5f, 1100, Hex(0xB0D0FF),
                   {{330, 60, 38, Hex(0x400810), Hex(0xE04830), Hex(0xFF6040), 0, 0, 1.8f}}});
  return skies;
}

}  // namespace

void AddBackgrounds(PictureList& out) {
  // Title: a blue world rising with a bright limb, under a nebula.
  const Sky title{1111, Hex(0x020410), Hex(0x0A0A24), Hex(0x2040B0), Hex(0x9030A0), 0.6f, 0.3f, 800, Hex(0xB0D0FF),
                  {{320, 820, 430, Hex(0x0A1840), Hex(0x4080C0), Hex(0x60C0FF), 0, 0, -1.5708f}}};
  const Sky ranking{1212, Hex(0x050214), Hex(0x100828), Hex(0x402090), Hex(0x6040C0), 0.45f, 0.3f, 700, Hex(0xD0C0FF), {}};
  const Sky config{1313, Hex(0x010808), Hex(0x041818), Hex(0x106060), Hex(0x208090), 0.4f, 0.3f, 700, Hex(0xC0FFFF), {}};
  const Sky quit{1414, Hex(0x010102), Hex(0x03030A), Hex(0x101840), Hex(0x201030), 0.3f, 0.3f, 500, Hex(0xC0C8FF), {}};
  out.push_back({"BG[TITLE].jpg", MakeSky(title), {}, true});
  out.push_back({"BG[RANKING].jpg", MakeSky(ranking), {}, true});
  out.push_back({"BG[CONFIG].jpg", MakeSky(config), {}, true});
  out.push_back({"BG[QUIT].jpg", MakeSky(quit), {}, true});
  const std::vector<Sky> skies = LevelSkies();
  for (size_t i = 0; i < skies.size(); ++i) {
    out.push_back({"BG[LV" + std::to_string(i) + "].jpg", MakeSky(skies[i]), {}, true});
  }
}
