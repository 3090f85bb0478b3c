// The enemies' pictures: the boss, a large armoured machine facing left with a glowing core, the
// five small enemy kinds (each its own silhouette and colour: the chaser and the dasher point up,
// the formation member points left), the lock-on marker and the aiming mark.
#include <cmath>
#include <vector>

#include "lit_sprite.h"
#include "picture_list.h"

namespace {

const Material kGunmetal{Hex(0x8E93A4), 0.6f, 30};
const Material kDarkMetal{Hex(0x4E5464), 0.5f, 24};
const Material kCrimson{Hex(0xB02A22), 0.5f, 22};
const Material kBrass{Hex(0xC89A3A), 0.7f, 34};

Canvas Boss() {
  LitSprite s(128, 96);
  // Fins behind the hull.
  s.Polygon({{56, 28}, {70, 3}, {98, 3}, {104, 28}}, kCrimson, 2.0f, 2.5f);
  s.Polygon({{56, 68}, {70, 93}, {98, 93}, {104, 68}}, kCrimson, 2.0f, 2.5f);
  s.Polygon({{66, 9}, {96, 9}, {97, 13}, {64, 13}}, kDarkMetal, 0.8f, 1.0f, 2.5f);
  s.Polygon({{66, 83}, {96, 83}, {97, 87}, {64, 87}}, kDarkMetal, 0.8f, 1.0f, 2.5f);
  // Engine block.
  s.Polygon({{84, 27}, {120, 23}, {127, 32}, {127, 64}, {120, 73}, {84, 69}}, kDarkMetal, 3.0f, 3.0f);
  // Main hull.
  s.Polygon({{5, 48}, {20, 33}, {48, 23}, {94, 20}, {110, 30}, {112, 66}, {94, 76}, {48, 73},
             {20, 63}},
            kGunmetal, 7.0f, 5.0f);
  // Armour of the prow, split by a dark seam.
  s.Polygon({{5, 48}, {21, 35}, {46, 30}, {38, 46}}, kCrimson, 2.5f, 2.0f, 4.0f);
  s.Polygon({{5, 48}, {38, 50}, {46, 66}, {21, 61}}, kCrimson, 2.5f, 2.0f, 4.0f);
  // Twin cannons reaching forward.
  s.Polygon({{1, 36.5f}, {30, 35}, {30, 41}, {1, 40.5f}}, kDarkMetal, 1.2f, 1.5f, 3.0f);
  s.Polygon({{1, 55.5f}, {30, 55}, {30, 61}, {1, 59.5f}}, kDarkMetal, 1.2f, 1.5f, 3.0f);
  s.Polygon({{0, 35.5f}, {5, 35.5f}, {5, 41.5f}, {0, 41.5f}}, kBrass, 0.8f, 1.0f, 4.0f);
  s.Polygon({{0, 54.5f}, {5, 54.5f}, {5, 60.5f}, {0, 60.5f}}, kBrass, 0.8f, 1.0f, 4.0f);
  // Upper and lower armour plates of the hull.
  s.Polygon({{50, 26}, {92, 24}, {104, 32}, {60, 35}}, kGunmetal, 2.0f, 1.5f, 5.0f);
  s.Polygon({{50, 70}, {92, 72}, {104, 64}, {60, 61}}, kGunmetal, 2.0f, 1.5f, 5.0f);
  // Core housing and the core.
  s.Ellipse(66, 48, 16, 14, kDarkMetal, 3.0f, 2.0f, 5.0f);
  s.Dome(66, 48, 10, 10, Material{Hex(0xFF3A20), 0.9f, 40, 0.55f}, 4.0f, 6.0f);
  // Engine nozzles.
  for (int i = 0; i < 3; ++i) {
    s.Ellipse(123, 36.0f + 12 * i, 4.5f, 4.5f, kGunmetal, 1.5f, 1.5f, 3.0f);
  }
  // Panel seams.
  s.Groove({48, 24}, {48, 72}, 0.8f);
  s.Groove({82, 22}, {82, 74}, 0.8f);
  s.Groove({96, 30}, {108, 48}, 0.6f, 0.5f);
  s.Groove({96, 66}, {108, 48}, 0.6f, 0.5f);
  Canvas c = s.Render(Hex(0x0A0608));
  // Lights: the core's glow, engine fire, a row of port lights, cannon muzzles.
  Canvas light(128, 96);
  light.Glow(66, 48, 18, Hex(0xFF5020), 0.8f, 2.0f);
  light.Glow(63, 45, 4, Hex(0xFFE0A0), 1.0f, 1.5f);
  for (int i = 0; i < 3; ++i) light.Glow(124, 36.0f + 12 * i, 4.5f, Hex(0xFFB040), 1.2f, 1.2f);
  for (int i = 0; i < 5; ++i) {
    light.Glow(54.0f + 8 * i, 30.5f, 1.8f, Hex(0xFFE070), 1.2f, 1.0f);
    light.Glow(54.0f + 8 * i, 65.5f, 1.8f, Hex(0xFFE070), 1.2f, 1.0f);
  }
  light.MakeAdditive();
  c.DrawAdd(light, 0, 0);
  return c;
}

// The chaser: a dart pointing up, orange with a yellow eye.
Canvas Chaser() {
  LitSprite s(32, 32);
  const Material body{Hex(0xE8602A), 0.55f, 26};
  s.Polygon({{16, 2}, {27, 26}, {16, 21}, {5, 26}}, body, 3.0f, 3.0f);
  s.Polygon({{16, 6}, {20, 18}, {16, 16}, {12, 18}}, kDarkMetal, 1.0f, 1.0f, 2.5f);
  s.Dome(16, 13, 2.6f, 3.2f, Material{Hex(0xFFE040), 0.9f, 40, 0.6f}, 2.0f, 3.0f);
  Canvas c = s.Render(Hex(0x140402));
  Canvas glow(32, 32);
  glow.GlowEllipse(16, 27.5f, 4, 4, Hex(0xFF9030), 1.0f, 1.5f);
  glow.MakeAdditive();
  c.DrawAdd(glow, 0, 0);
  return c;
}

// The arc enemy: a bronze saucer whose ring of lights turns between the frames.
Canvas ArcEnemy(int f) {
  LitSprite s(32, 32);
  s.Ellipse(16, 18, 14, 7, kBrass, 3.0f, 2.5f);
  s.Dome(16, 14, 7.5f, 6.5f, Material{Hex(0x3AB86A), 0.9f, 40, 0.2f}, 4.0f, 2.0f);
  Canvas c = s.Render(Hex(0x120A02));
  Canvas lights(32, 32);
  for (int i = 0; i < 5; ++i) {
    const float x = 6.0f + 5 * i;
    const bool on = (i + f) % 2 == 0;
    lights.Glow(x, 19.5f, on ? 2.6f : 1.6f, on ? Hex(0xFFF080) : Hex(0xFF6020), on ? 1.3f : 0.7f, 1.2f);
  }
  lights.MakeAdditive();
  c.DrawAdd(lights, 0, 0);
  return c;
}

// The dasher: a crimson blade pointing up; frame 1 spreads its wings and flares as it turns.
Canvas Dasher(int f) {
  LitSprite s(32, 32);
  const Material body{Hex(0xC0306A), 0.6f, 28};
  if (f == 0) {
    s.Polygon({{16, 1}, {21, 20}, {16, 28}, {11, 20}}, body, 2.5f, 3.0f);
    s.Polygon({{11, 16}, {4, 27}, {12, 24}}, kDarkMetal, 1.0f, 1.5f);
    s.Polygon({{21, 16}, {28, 27}, {20, 24}}, kDarkMetal, 1.0f, 1.5f);
  } else {
    s.Polygon({{16, 3}, {21, 18}, {16, 26}, {11, 18}}, body, 2.5f, 3.0f);
    s.Polygon({{11, 12}, {1, 16}, {3, 22}, {12, 20}}, kDarkMetal, 1.0f, 1.5f);
    s.Polygon({{21, 12}, {31, 16}, {29, 22}, {20, 20}}, kDarkMetal, 1.0f, 1.5f);
  }
  s.Dome(16, 12, 2.2f, 3.5f, Material{Hex(0xFFD0F0), 0.9f, 40, 0.5f}, 1.5f, 3.0f);
  Canvas c = s.Render(Hex(0x12020A));
  Canvas glow(32, 32);
  if (f == 0) {
    glow.GlowEllipse(16, 29, 3.2f, 3.5f, Hex(0xFF60C0), 1.2f, 1.3f);
  } else {
    glow.Glow(16, 14, 11, Hex(0xFF2060), 0.5f, 2.0f);
    glow.Glow(2.5f, 19, 3, Hex(0xFFA0D0), 1.0f, 1.5f);
    glow.Glow(29.5f, 19, 3, Hex(0xFFA0D0), 1.0f, 1.5f);
  }
  glow.MakeAdditive();
  c.DrawAdd(glow, 0, 0);
  return c;
}

// The formation member: a yellow interceptor pointing left, its engine flickering.
Canvas FormationMember(int f) {
  LitSprite s(32, 32);
  const Material body{Hex(0xE8C030), 0.6f, 28};
  s.Polygon({{22, 9}, {27, 3}, {30, 3}, {28, 12}}, kDarkMetal, 1.0f, 1.5f);
  s.Polygon({{22, 23}, {27, 29}, {30, 29}, {28, 20}}, kDarkMetal, 1.0f, 1.5f);
  s.Polygon({{2, 16}, {12, 10}, {26, 10}, {29, 16}, {26, 22}, {12, 22}}, body, 3.0f, 3.0f);
  s.Polygon({{8, 16}, {14, 13}, {22, 16}, {14, 19}}, kCrimson, 1.0f, 1.0f, 2.5f);
  s.Dome(11, 14, 3.5f, 2.2f, Material{Hex(0x60E0FF), 0.9f, 50, 0.3f}, 1.5f, 3.0f);
  Canvas c = s.Render(Hex(0x140E02));
  Canvas glow(32, 32);
  glow.GlowEllipse(30.5f, 16, f == 0 ? 4.0f : 2.8f, 3.5f, Hex(0xFFA040), f == 0 ? 1.3f : 0.9f, 1.3f);
  glow.MakeAdditive();
  c.DrawAdd(glow, 0, 0);
  return c;
}

// The faller: a heavy steel pod with spikes and blinking red lights.
Canvas Faller(int f) {
  LitSprite s(32, 32);
  s.Polygon({{16, 1}, {19, 8}, {13, 8}}, kDarkMetal, 1.0f, 1.5f);
  s.Polygon({{16, 31}, {19, 24}, {13, 24}}, kDarkMetal, 1.0f, 1.5f);
  s.Polygon({{1, 16}, {8, 13}, {8, 19}}, kDarkMetal, 1.0f, 1.5f);
  s.Polygon({{31, 16}, {24, 13}, {24, 19}}, kDarkMetal, 1.0f, 1.5f);
  s.Ellipse(16, 16, 10.5f, 10.5f, Material{Hex(0x9AA4B8), 0.7f, 34}, 5.0f, 4.0f);
  s.Polygon({{6, 14}, {26, 14}, {26, 18}, {6, 18}}, kCrimson, 1.0f, 1.0f, 3.0f);
  Canvas c = s.Render(Hex(0x06070C));
  Canvas lights(32, 32);
  const Rgb red = Hex(0xFF3020);
  lights.Glow(11, 16, f == 0 ? 3.0f : 1.8f, red, f == 0 ? 1.3f : 0.6f, 1.2f);
  lights.Glow(21, 16, f == 1 ? 3.0f : 1.8f, red, f == 1 ? 1.3f : 0.6f, 1.2f);
  lights.MakeAdditive();
  c.DrawAdd(lights, 0, 0);
  return c;
}

// Corner brackets closing in on a locked enemy.
Canvas LockMarker() {
  Canvas c(32, 32);
  const Rgb red = Hex(0xFF4030), dark = Hex(0x200000);
  for (int pass = 0; pass < 2; ++pass) {
    const float r = pass == 0 ? 2.2f : 1.0f;
    const Rgb col = pass == 0 ? dark : red;
    const float lo = 2.5f, hi = 29.5f, len = 9;
    c.Capsule({lo, lo}, {lo + len, lo}, r, col);
    c.Capsule({lo, lo}, {lo, lo + len}, r, col);
    c.Capsule({hi, lo}, {hi - len, lo}, r, col);
    c.Capsule({hi, lo}, {hi, lo + len}, r, col);
    c.Capsule({lo, hi}, {lo + len, hi}, r, col);
    c.Capsule({lo, hi}, {lo, hi - len}, r, col);
    c.Capsule({hi, hi}, {hi - len, hi}, r, col);
    c.Capsule({hi, hi}, {hi, hi - len}, r, col);
  }
  c.FillEllipse(16, 16, 2.2f, 2.2f, dark);
  c.FillEllipse(16, 16, 1.3f, 1.3f, Hex(0xFFD040));
  return c;
}

// The aiming mark 320 pixels ahead of the ship: a green ring with ticks.
Canvas AimingMark() {
  Canvas c(48, 48);
  const Rgb green = Hex(0x60FF90), dark = Hex(0x002010);
  for (int pass = 0; pass < 2; ++pass) {
    const float grow = pass == 0 ? 1.1f : 0.0f;
    const Rgb col = pass == 0 ? dark : green;
    for (int i = 0; i < 64; ++i) {
      const float a0 = i * 6.2832f / 64, a1 = (i + 1) * 6.2832f / 64;
      if (i % 16 > 12) continue;  // four gaps in the ring
      c.Capsule({24 + 16 * std::cos(a0), 24 + 16 * std::sin(a0)},
                {24 + 16 * std::cos(a1), 24 + 16 * std::sin(a1)}, 1.0f + grow, col);
    }
    c.Capsule({24, 2}, {24, 11}, 0.9f + grow, col);
    c.Capsule({24, 37}, {24, 46}, 0.9f + grow, col);
    c.Capsule({2, 24}, {11, 24}, 0.9f + grow, col);
    c.Capsule({37, 24}, {46, 24}, 0.9f + grow, col);
  }
  c.FillEllipse(24, 24, 1.8f, 1.8f, Hex(0xE0FFE8));
  return c;
}

}  // namespace

void AddEnemyPictures(PictureList& out) {
  Canvas page(128, 128);
  page.DrawOver(Boss(), sheet::kBoss.x, sheet::kBoss.y);
  page.DrawOver(Chaser(), sheet::kFirstEnemy.x, sheet::kFirstEnemy.y);
  for (int f = 0; f < 3; ++f) {
    page.DrawOver(AimedShotFrame(f), sheet::kAimedShot[f].x, sheet::kAimedShot[f].y);
  }
  std::vector<Cut> cuts = {CutOf(sheet::kBoss), CutOf(sheet::kFirstEnemy)};
  for (const SheetRect& r : sheet::kAimedShot) cuts.push_back(CutOf(r));
  out.push_back({"enemy01.bmp", page, cuts});

  Canvas weak(256, 32);
  for (int f = 0; f < 2; ++f) {
    weak.DrawOver(ArcEnemy(f), 32 * f, 0);
    weak.DrawOver(Dasher(f), 64 + 32 * f, 0);
    weak.DrawOver(FormationMember(f), 128 + 32 * f, 0);
    weak.DrawOver(Faller(f), 192 + 32 * f, 0);
  }
  out.push_back({"weak01.bmp", weak, GridCuts(sheet::kWeakEnemies)});
  out.push_back({"lockon.bmp", LockMarker(), {}});
  out.push_back({"target.bmp", AimingMark(), {}});
}
