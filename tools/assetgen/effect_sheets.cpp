// The nine effect kinds' sheets, 16 cells each (12 for the laser sparks), played once from cell 0:
// fireballs that bloom from a white flash, churn with fractal noise, cool through yellow and red
// and break into sparks and smoke; blue blasts as expanding rings; the bomb as a red shock wave;
// debris as tumbling hot fragments.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "noise.h"
#include "picture_list.h"

namespace {

constexpr float kPi = 3.14159265f;

struct Blob {
  float x, y;    // centre, in cell fractions from the middle (-0.5..0.5)
  float radius;  // final radius, in fractions of half the cell
  float delay;   // share of the animation before it starts
};

struct Palette {
  Rgb smoke, dark, red, orange, yellow, white;
};
const Palette kFire{Hex(0x3A302C), Hex(0x701008), Hex(0xE03010), Hex(0xFF8420), Hex(0xFFD860), Hex(0xFFFFF0)};
const Palette kBlueFire{Hex(0x202838), Hex(0x102080), Hex(0x2060FF), Hex(0x40B0FF), Hex(0xA0F0FF), Hex(0xFFFFFF)};

Rgb Ramp(const Palette& p, float t) {
  const Rgb stops[6] = {p.smoke, p.dark, p.red, p.orange, p.yellow, p.white};
  const float pos[6] = {0.0f, 0.18f, 0.38f, 0.58f, 0.78f, 1.0f};
  t = std::clamp(t, 0.0f, 1.0f);
  for (int i = 0; i < 5; ++i) {
    if (t <= pos[i + 1]) return Mix(stops[i], stops[i + 1], (t - pos[i]) / (pos[i + 1] - pos[i]));
  }
  return p.white;
}

struct Blast {
  std::vector<Blob> blobs;
  Palette palette = kFire;
  uint32_t seed = 1;
  float noiseScale = 5.0f;  // noise cells across the cell
  int sparks = 0;
  float ring = 0.0f;        // strength of the shock ring
  Rgb ringColour = Hex(0xFFE0A0);
  float smoke = 0.6f;       // how much smoke is left at the end
};

float EaseOut(float t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

float BlobRadius(const Blob& blob, float tb, float half) {
  return blob.radius * half * (0.22f + 0.78f * EaseOut(std::min(1.0f, tb * 1.15f)));
}

// Whether any blob can cover the point at time t, noise included: most of a cell is empty early on.
bool Reachable(const Blast& b, float t, float px, float py, int size) {
  for (const Blob& blob : b.blobs) {
    const float tb = (t - blob.delay) / (1 - blob.delay);
    if (tb < 0) continue;
    const float r = BlobRadius(blob, tb, size * 0.5f) * 1.7f;
    const float dx = px - (0.5f + blob.x) * size, dy = py - (0.5f + blob.y) * size;
    if (dx * dx + dy * dy < r * r) return true;
  }
  return false;
}

// One cell of a blast at time t (0 first cell, 1 last).
void DrawBlastCell(Canvas& c, int x0, int y0, int size, float t, const Blast& b) {
  const float half = size * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float fx = (x + 0.5f) / size, fy = (y + 0.5f) / size;
      const float rc = std::sqrt((fx - 0.5f) * (fx - 0.5f) + (fy - 0.5f) * (fy - 0.5f)) * 2;
      if (rc >= 1.0f || !Reachable(b, t, x + 0.5f, y + 0.5f, size)) continue;
      // Domain-warped noise: billows that churn as time goes on.
      const float wx = Fbm(fx * 2.5f + 3.1f, fy * 2.5f + t * 0.8f, b.seed + 3, 2) - 0.5f;
      const float wy = Fbm(fx * 2.5f - t * 0.8f, fy * 2.5f + 7.7f, b.seed + 4, 2) - 0.5f;
      const float n = Fbm((fx + wx * 0.35f) * b.noiseScale + t * 1.2f,
                          (fy + wy * 0.35f) * b.noiseScale - t * 1.6f, b.seed, 4);
      const float detail = Fbm(fx * b.noiseScale * 2.5f - t, fy * b.noiseScale * 2.5f + t, b.seed + 9, 2);
      float heat = 0, density = 0;
      for (const Blob& blob : b.blobs) {
        const float tb = (t - blob.delay) / (1 - blob.delay);
        if (tb < 0) continue;
        const float r = BlobRadius(blob, tb, half);
        const float dx = x + 0.5f - (0.5f + blob.x) * size, dy = y + 0.5f - (0.5f + blob.y) * size;
        const float d = std::sqrt(dx * dx + dy * dy) / r;
        const float shape = 1.0f - d + (n - 0.5f) * (0.7f + 0.5f * tb);
        if (shape <= 0) continue;
        // Late in the blast the cloud tears into puffs of smoke.
        const float tear = std::clamp((n + 0.25f - tb * tb * 0.9f) * 5.0f, 0.0f, 1.0f);
        const float dens = std::clamp(shape * 6.0f, 0.0f, 1.0f) * tear;
        const float h = (1.6f - 1.5f * std::pow(tb, 0.6f)) * (0.4f + 0.6f * std::min(1.0f, 1.0f - d * 0.85f)) +
                        (detail - 0.5f) * 0.5f + (n - 0.5f) * 0.3f;
        heat = std::max(heat, h * dens);
        density = std::max(density, dens);
      }
      // Nothing reaches the edge of the cell: a round fade keeps the cloud off the cut.
      density *= std::clamp((1.0f - rc) / 0.25f, 0.0f, 1.0f);
      if (density <= 0.003f) continue;
      // Hot gas is opaque; cooled gas is smoke that thins toward the end.
      const float smokeAlpha = (0.25f + 0.35f * b.smoke) * (1.0f - t * 0.7f);
      const float alpha = density * std::clamp(smokeAlpha + heat * 2.5f, 0.0f, 1.0f) * (1.0f - std::pow(t, 4.0f));
      c.Over(x0 + x, y0 + y, Ramp(b.palette, heat), alpha);
    }
  }
  // The flash at the very start.
  if (t < 0.2f) {
    Canvas flash(size, size);
    flash.Glow(half, half, half * (0.45f + t * 2), b.palette.white, (1 - t / 0.2f) * 1.2f, 2.0f);
    c.DrawAdd(flash, x0, y0);
  }
  // The shock ring.
  if (b.ring > 0 && t < 0.55f) {
    const float rt = t / 0.55f;
    const float rr = half * 0.95f * EaseOut(rt);
    const float fade = (1 - rt) * b.ring;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const float d = std::sqrt((x + 0.5f - half) * (x + 0.5f - half) + (y + 0.5f - half) * (y + 0.5f - half));
        const float k = std::exp(-std::pow((d - rr) / (1.5f + half * 0.04f), 2.0f)) * fade;
        if (k > 0.004f) c.Add(x0 + x, y0 + y, b.ringColour, k);
      }
    }
  }
  // Sparks flying out and fading.
  Rng rng(b.seed * 77 + 5);
  for (int i = 0; i < b.sparks; ++i) {
    const float a = rng.Range(0, 2 * kPi);
    const float speed = rng.Range(0.45f, 1.0f) * half * 0.92f;
    const float start = rng.Range(0.0f, 0.25f);
    const float ts = (t - start) / (1 - start);
    if (ts <= 0) continue;
    const float p0 = EaseOut(std::max(0.0f, ts - 0.08f)) * speed, p1 = EaseOut(ts) * speed;
    const float bright = std::pow(1 - ts, 2.0f);
    const Point a0{half + std::cos(a) * p0, half + std::sin(a) * p0};
    const Point a1{half + std::cos(a) * p1, half + std::sin(a) * p1};
    for (int k = 0; k <= 4; ++k) {
      const float u = k / 4.0f;
      const float px = a0.x + (a1.x - a0.x) * u, py = a0.y + (a1.y - a0.y) * u;
      Canvas dot(0, 0);
      const float r = std::max(1.0f, size / 70.0f) * (0.6f + 0.6f * u);
      for (int yy = static_cast<int>(py - r - 1); yy <= static_cast<int>(py + r + 1); ++yy) {
        for (int xx = static_cast<int>(px - r - 1); xx <= static_cast<int>(px + r + 1); ++xx) {
          if (xx < 0 || yy < 0 || xx >= size || yy >= size) continue;
          const float d = std::sqrt((xx + 0.5f - px) * (xx + 0.5f - px) + (yy + 0.5f - py) * (yy + 0.5f - py));
          if (d < r) c.Add(x0 + xx, y0 + yy, Mix(b.palette.yellow, b.palette.white, u), bright * (1 - d / r) * (0.4f + 0.6f * u));
        }
      }
    }
  }
}

// A sheet of the shared grid's cells, the first at the flash and the last at the end.
Canvas BlastSheet(const SheetGrid& grid, const Blast& b) {
  const int size = grid.cellWidth, cells = grid.Cells();
  Canvas c(size * grid.columns, size * grid.rows);
  for (int i = 0; i < cells; ++i) {
    const int x0 = (i % grid.columns) * size, y0 = (i / grid.columns) * size;
    DrawBlastCell(c, x0, y0, size, static_cast<float>(i) / static_cast<float>(cells - 1), b);
  }
  return c;
}

// The blue blast: a bright core and two rings of light racing outward, crackling.
Canvas BlueBlastSheet(const SheetGrid& grid) {
  const int size = grid.cellWidth, cells = grid.Cells();
  Canvas c(size * grid.columns, size * grid.rows);
  for (int i = 0; i < cells; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(cells - 1);
    const int x0 = (i % grid.columns) * size, y0 = (i / grid.columns) * size;
    const float half = size * 0.5f;
    const float r1 = half * 0.92f * EaseOut(t), r2 = half * 0.6f * EaseOut(std::max(0.0f, t - 0.15f) / 0.85f);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const float dx = x + 0.5f - half, dy = y + 0.5f - half;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float a = std::atan2(dy, dx);
        const float crackle = 0.6f + 0.8f * Ridged(std::cos(a) * 4 + 9, std::sin(a) * 4 + d * 0.03f - t * 3, 70, 3);
        const float w1 = 3 + 10 * t;
        const float ring1 = std::exp(-std::pow((d - r1) / w1, 2.0f)) * (1 - t) * crackle;
        const float ring2 = r2 > 0 ? std::exp(-std::pow((d - r2) / (w1 * 0.7f), 2.0f)) * (1 - t) * 0.7f : 0.0f;
        const float core = std::exp(-std::pow(d / (half * (0.15f + 0.25f * t)), 2.0f)) * std::pow(1 - t, 1.5f) * 1.4f;
        const float haze = std::max(0.0f, 1 - d / std::max(1.0f, r1)) * 0.25f * (1 - t);
        c.Add(x0 + x, y0 + y, Hex(0x2060FF), haze + ring1 * 0.8f);
        c.Add(x0 + x, y0 + y, Hex(0x70E0FF), ring1 * 0.9f + ring2);
        c.Add(x0 + x, y0 + y, Hex(0xFFFFFF), core + ring1 * ring1 * 0.5f);
      }
    }
  }
  c.MakeAdditive();
  return c;
}

// Debris: hot fragments tumbling out of a small fire.
Canvas DebrisSheet(const SheetGrid& grid) {
  const int size = grid.cellWidth, cells = grid.Cells();
  const auto middle = static_cast<float>(size / 2);
  Blast fire;
  fire.blobs = {{0, 0, 0.55f, 0}};
  fire.seed = 31;
  fire.sparks = 10;
  fire.noiseScale = 4;
  Canvas c = BlastSheet(grid, fire);
  for (int i = 0; i < cells; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(cells - 1);
    const int x0 = (i % grid.columns) * size, y0 = (i / grid.columns) * size;
    Rng rng(99);
    for (int k = 0; k < 9; ++k) {
      const float a = rng.Range(0, 2 * kPi), speed = rng.Range(14, 36), spin = rng.Range(-6, 6);
      const float s = rng.Range(3, 6.5f);
      const float dist = EaseOut(t) * speed + 4;
      const float cx = middle + std::cos(a) * dist, cy = middle + std::sin(a) * dist + t * t * 10;
      const float rot = rng.Range(0, 6.28f) + spin * t;
      std::vector<Point> pts;
      for (int v = 0; v < 4; ++v) {
        const float va = rot + v * kPi / 2 + (v % 2) * 0.5f;
        const float vr = s * (v % 2 ? 0.6f : 1.0f);
        pts.push_back({x0 + cx + std::cos(va) * vr, y0 + cy + std::sin(va) * vr});
      }
      const float fade = t < 0.8f ? 1.0f : (1 - t) / 0.2f;
      c.FillPolygon(pts, Mix(Hex(0xFFB040), Hex(0x403830), std::min(1.0f, t * 1.6f)), fade);
    }
  }
  return c;
}

// Laser sparks: a tiny white-blue burst of streaks, twelve quick cells.
Canvas LaserSparks(const SheetGrid& grid) {
  const int size = grid.cellWidth, cells = grid.Cells();
  const auto m = static_cast<float>(size / 2);  // the middle of a cell
  Canvas c(size * grid.columns, size * grid.rows);
  for (int i = 0; i < cells; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(cells - 1);
    Canvas cell(size, size);
    cell.Glow(m, m, 10 * (1 - t) + 3, Hex(0x80E0FF), 1.3f * (1 - t), 2.0f);
    cell.Glow(m, m, 5 * (1 - t) + 1, Hex(0xFFFFFF), 1.5f * (1 - t), 1.5f);
    Rng rng(5);
    for (int k = 0; k < 10; ++k) {
      const float a = rng.Range(kPi * 0.4f, kPi * 1.6f);  // thrown back toward the left
      const float speed = rng.Range(10, 22);
      const float p1 = EaseOut(t) * speed, p0 = std::max(0.0f, p1 - 5);
      const float bright = std::pow(1 - t, 1.2f);
      cell.Capsule({m + std::cos(a) * p0, m + std::sin(a) * p0}, {m + std::cos(a) * p1, m + std::sin(a) * p1},
                   0.8f, Hex(0xE0F8FF), bright);
    }
    cell.MakeAdditive();
    c.DrawOver(cell, size * (i % grid.columns), size * (i / grid.columns));
  }
  return c;
}

}  // namespace

void AddEffectPictures(PictureList& out) {
  Blast small;
  small.blobs = {{0, 0, 0.72f, 0}};
  small.seed = 11;
  small.sparks = 8;
  small.noiseScale = 3.5f;
  out.push_back({"explosion[S].bmp", BlastSheet(sheet::kEffects[0], small), GridCuts(sheet::kEffects[0])});

  Blast ship;
  ship.blobs = {{0, 0, 0.68f, 0}, {-0.14f, 0.1f, 0.5f, 0.1f}, {0.16f, -0.12f, 0.5f, 0.2f}, {0.06f, 0.18f, 0.42f, 0.3f}};
  ship.palette = kFire;
  ship.seed = 21;
  ship.sparks = 40;
  ship.ring = 1.2f;
  ship.ringColour = Hex(0x80D8FF);
  ship.noiseScale = 5;
  out.push_back({"player_explode.bmp", BlastSheet(sheet::kEffects[1], ship), GridCuts(sheet::kEffects[1])});

  Blast boss;
  boss.blobs = {{0, 0, 0.6f, 0},        {-0.2f, -0.15f, 0.45f, 0.08f}, {0.2f, 0.12f, 0.48f, 0.15f},
                {-0.15f, 0.2f, 0.42f, 0.25f}, {0.18f, -0.2f, 0.4f, 0.32f}, {0, 0, 0.68f, 0.2f}};
  boss.seed = 41;
  boss.sparks = 70;
  boss.ring = 1.0f;
  boss.noiseScale = 6;
  boss.smoke = 0.9f;
  out.push_back({"boss_explode.bmp", BlastSheet(sheet::kEffects[2], boss), GridCuts(sheet::kEffects[2])});

  out.push_back({"collap_explode.bmp", DebrisSheet(sheet::kEffects[3]), GridCuts(sheet::kEffects[3])});
  out.push_back({"blue_explode.bmp", BlueBlastSheet(sheet::kEffects[4]), GridCuts(sheet::kEffects[4])});

  Blast large;
  large.blobs = {{0, 0, 0.7f, 0}, {0.12f, -0.1f, 0.55f, 0.15f}};
  large.seed = 51;
  large.sparks = 14;
  large.ring = 0.6f;
  large.noiseScale = 4;
  out.push_back({"explosion[L].bmp", BlastSheet(sheet::kEffects[5], large), GridCuts(sheet::kEffects[5])});

  Blast bomb;
  bomb.blobs = {{0, 0, 0.7f, 0}};
  bomb.palette = kFire;
  bomb.palette.smoke = Hex(0x501010);
  bomb.seed = 61;
  bomb.sparks = 30;
  bomb.ring = 1.6f;
  bomb.ringColour = Hex(0xFF6040);
  bomb.noiseScale = 5;
  bomb.smoke = 0.3f;
  out.push_back({"bomb.bmp", BlastSheet(sheet::kEffects[6], bomb), GridCuts(sheet::kEffects[6])});

  out.push_back({"laser_sparks.bmp", LaserSparks(sheet::kEffects[8]), GridCuts(sheet::kEffects[8])});
}
