// Shots of both sides. The player's: the laser bolt, the six widths of the rising ripple, the mad
// ray's muzzle and beam, and the forty ribbon cells of the homing laser fading from head to tail.
// The enemies': the pulsing aimed shot, the two-frame fire ring and the turning light bullets.
// Pictures drawn additively by the game are written with alpha equal to their brightness.
#include <algorithm>
#include <cmath>
#include <vector>

#include "noise.h"
#include "picture_list.h"

namespace {

constexpr float kPi = 3.14159265f;

Canvas Laser() {
  Canvas c(48, 16);
  c.GlowEllipse(25, 8, 23, 7.5f, Hex(0x1A60FF), 0.9f, 1.6f);
  c.GlowEllipse(28, 8, 19, 4.0f, Hex(0x40D8FF), 1.0f, 1.1f);
  for (int x = 6; x < 46; ++x) {
    const float t = (x - 6) / 40.0f;  // brighter toward the head
    c.GlowEllipse(static_cast<float>(x), 8, 2.0f, 1.6f + 0.6f * t, Hex(0xFFFFFF), 0.08f + 0.12f * t, 1.0f);
  }
  c.Glow(43, 8, 4.5f, Hex(0xE8FFFF), 1.2f, 1.2f);
  c.MakeAdditive();
  return c;
}

// One ripple width: a crescent bowing upward, bright at its crest.
void RipplePiece(Canvas& c, int x0, int w) {
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < w; ++x) {
      const float u = (x + 0.5f) / w * 2 - 1;  // -1..1 across
      const float crest = 3.0f + 5.5f * u * u;  // y of the arc
      const float d = std::fabs(y + 0.5f - crest);
      const float ends = std::max(0.0f, 1 - std::pow(std::fabs(u), 6.0f));
      const float core = std::exp(-d * d / 1.6f) * ends;
      const float halo = std::exp(-d * d / 8.0f) * ends * 0.6f;
      c.Add(x0 + x, y, Hex(0x40FFC0), halo);
      c.Add(x0 + x, y, Hex(0xE0FFF4), core);
    }
  }
}

Canvas Ripple() {
  Canvas c(352, 12);
  const int widths[6] = {16, 24, 40, 56, 88, 128};
  int x = 0;
  for (int w : widths) {
    RipplePiece(c, x, w);
    x += w;
  }
  c.MakeAdditive();
  return c;
}

Canvas MadRay() {
  Canvas c(368, 160);
  const Rgb blue = Hex(0x1870FF), cyan = Hex(0x60E0FF), white = Hex(0xFFFFFF);
  // Muzzle: a bloom with rays spreading to the right.
  c.GlowEllipse(34, 80, 34, 70, blue, 0.7f, 1.6f);
  c.GlowEllipse(40, 80, 22, 36, cyan, 0.9f, 1.4f);
  c.Glow(34, 80, 14, white, 1.4f, 1.2f);
  Rng rng(7);
  for (int i = 0; i < 14; ++i) {
    const float a = rng.Range(-0.9f, 0.9f);
    const float len = rng.Range(40, 90);
    for (int k = 0; k < 60; ++k) {
      const float t = k / 60.0f;
      c.Glow(34 + std::cos(a) * len * t, 80 + std::sin(a) * len * t, 3.0f * (1 - t) + 1, cyan, 0.12f * (1 - t), 1.0f);
    }
  }
  c.GlowEllipse(110, 80, 18, 30, cyan, 0.6f, 1.5f);
  // Beam (x 128 on): a band whose blocks overlap as they slide, so each is soft at its ends.
  for (int y = 0; y < 160; ++y) {
    const float dy = std::fabs(y + 0.5f - 80) / 65;
    const float core = std::exp(-dy * dy * 60);
    const float body = std::exp(-dy * dy * 7);
    const float halo = std::max(0.0f, 1 - dy) * 0.35f;
    for (int x = 128; x < 368; ++x) {
      const float u = (x + 0.5f - 128) / 192;  // 0..1 over the drawn beam, beyond for the spare
      const float ends = std::sin(std::clamp(u, 0.0f, 1.0f) * kPi);
      const float streak = 0.75f + 0.25f * std::sin(u * 2 * kPi * 4 + y * 0.35f);
      const float fadeSpare = x >= 320 ? std::max(0.0f, 1 - (x - 320) / 48.0f) : 1.0f;
      const float k = (x < 320 ? ends : 0.3f * fadeSpare) * 0.5f;
      c.Add(x, y, blue, k * (halo + body * 0.8f * streak));
      c.Add(x, y, cyan, k * body * 0.6f);
      c.Add(x, y, white, k * core * 1.4f);
    }
  }
  c.MakeAdditive();
  return c;
}

Canvas HomingRibbon() {
  Canvas c(480, 12);
  for (int k = 0; k < 40; ++k) {
    const float t = k / 39.0f;  // 0 head, 1 tail
    const float strength = std::pow(1 - t, 1.3f) * 0.95f + 0.05f * (1 - t);
    const Rgb col = t < 0.3f ? Mix(Hex(0xFFFFFF), Hex(0x60E8FF), t / 0.3f)
                             : Mix(Hex(0x60E8FF), Hex(0x7040FF), (t - 0.3f) / 0.7f);
    const float width = 2.2f + 2.6f * (1 - t);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 12; ++x) {
        const float d = std::fabs(x + 0.5f - 6);
        const float core = std::exp(-d * d / (width * 0.6f));
        const float halo = std::exp(-d * d / (width * 3.0f)) * 0.5f;
        c.Add(12 * k + x, y, col, strength * (core + halo));
      }
    }
  }
  c.MakeAdditive();
  return c;
}

// A fiery ring of radius about 80, its flames shifted by the frame.
Canvas FireRing(int f) {
  Canvas c(192, 192);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 192; ++x) {
      const float dx = x + 0.5f - 96, dy = y + 0.5f - 96;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float a = std::atan2(dy, dx);
      const float n = Fbm(std::cos(a) * 3 + 10, std::sin(a) * 3 + r * 0.08f + f * 1.7f, 40, 4);
      const float flicker = Ridged(x * 0.05f + f * 3.1f, y * 0.05f, 41, 3);
      const float ringR = 76 + (n - 0.5f) * 8;
      const float d = (r - ringR) / (7 + 5 * n);
      const float heat = std::exp(-d * d) * (0.6f + 0.6f * flicker);
      if (heat < 0.01f) continue;
      const Rgb col = heat > 0.8f ? Mix(Hex(0xFFD040), Hex(0xFFFFE0), std::min(1.0f, (heat - 0.8f) * 3))
                      : heat > 0.4f ? Mix(Hex(0xFF5010), Hex(0xFFD040), (heat - 0.4f) / 0.4f)
                                    : Mix(Hex(0x801000), Hex(0xFF5010), heat / 0.4f);
      c.Over(x, y, col, std::min(1.0f, heat * 1.4f));
    }
  }
  return c;
}

// A light bullet of size s, frame f of 8: a glowing orb with four spikes turning.
void LightBullet(Canvas& c, int x0, int y0, int s, int f, Rgb outer, Rgb inner) {
  const float cx = x0 + s * 0.5f, cy = y0 + s * 0.5f, r = s * 0.5f;
  const float turn = f * kPi / 16;  // a quarter turn over eight frames: the spikes repeat
  const float pulse = 0.85f + 0.15f * std::cos(f * 2 * kPi / 8);
  for (int y = y0; y < y0 + s; ++y) {
    for (int x = x0; x < x0 + s; ++x) {
      const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      const float d = std::sqrt(dx * dx + dy * dy) / r;
      if (d >= 1) continue;
      const float a = std::atan2(dy, dx) - turn;
      const float spikes = std::pow(std::fabs(std::cos(a * 2)), 12.0f) * std::max(0.0f, 1 - d) * 0.9f;
      const float glow = std::pow(1 - d, 1.6f) * pulse;
      const float core = std::exp(-d * d * 18) * 1.4f;
      c.Add(x, y, outer, glow * 0.9f + spikes);
      c.Add(x, y, inner, core + spikes * 0.5f);
    }
  }
}

Canvas LightBullets() {
  Canvas c(192, 40);
  for (int f = 0; f < 8; ++f) {
    LightBullet(c, 24 * f, 0, 24, f, Hex(0xFF40C0), Hex(0xFFF0FF));
    LightBullet(c, 16 * f, 24, 16, f, Hex(0xFFA020), Hex(0xFFFFD0));
  }
  c.MakeAdditive();
  return c;
}

}  // namespace

Canvas AimedShotFrame(int f) {
  Canvas c(32, 32);
  const float pulse = 1.0f + 0.12f * f;
  c.Glow(16, 16, 15 * pulse, Hex(0xFF2050), 0.9f, 2.2f);
  c.FillEllipse(16, 16, 7.2f * pulse, 7.2f * pulse, Hex(0x400010));
  c.FillEllipse(16, 16, 6.0f * pulse, 6.0f * pulse, Hex(0xFF3060));
  c.FillEllipse(16, 16, 4.0f * pulse, 4.0f * pulse, Hex(0xFFB0C8));
  c.FillEllipse(15, 15, 2.2f, 2.2f, Hex(0xFFFFFF));
  return c;
}

void AddWeaponPictures(PictureList& out) {
  out.push_back({"laser.bmp", Laser(), {}});
  out.push_back({"ripple.bmp", Ripple(), CutsOf(sheet::kRipple)});
  out.push_back({"mad_ray.bmp", MadRay(), CutsOf(sheet::kMadRay)});
  out.push_back({"horming_laser.bmp", HomingRibbon(), GridCuts(sheet::kHomingRibbon)});
}

void AddEnemyShotPictures(PictureList& out) {
  Canvas ring(384, 192);
  ring.DrawOver(FireRing(0), 0, 0);
  ring.DrawOver(FireRing(1), 192, 0);
  out.push_back({"firering.bmp", ring, GridCuts(sheet::kFireRing)});
  std::vector<Cut> cuts = CutsOf(sheet::kLargeBullet);
  for (const SheetRect& r : sheet::kSmallBullet) cuts.push_back(CutOf(r));
  out.push_back({"lightbullets.bmp", LightBullets(), cuts});
}
