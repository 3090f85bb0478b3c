// The player's pictures: the ship facing right with three frames of its cyan thruster flame, the
// three frames of its protection shield, and the power-up banners with the extra-ship and
// extra-bomb labels that rise above it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "lit_sprite.h"
#include "picture_list.h"
#include "text_render.h"

namespace {

constexpr int kShipW = sheet::kPlayer.cellWidth, kShipH = sheet::kPlayer.cellHeight;

Canvas ShipBody() {
  LitSprite s(kShipW, kShipH);
  const Material hull{Hex(0xE4ECF6), 0.55f, 30};
  const Material blue{Hex(0x2F6FE0), 0.5f, 24};
  const Material navy{Hex(0x1B2C66), 0.35f, 18};
  const Material metal{Hex(0x8A96AA), 0.7f, 40};
  const Material glass{Hex(0x54D8FF), 0.9f, 60, 0.25f};
  // Far wing, behind the hull.
  s.Polygon({{20, 11}, {30, 11}, {26, 5}, {19, 5}}, navy, 1.2f, 1.5f);
  // Engine block and nozzle.
  s.Polygon({{8.5f, 11.5f}, {15, 11}, {15, 21}, {8.5f, 20.5f}}, metal, 1.5f, 2.0f);
  // Hull.
  s.Polygon({{12, 12}, {21, 9.5f}, {31, 9}, {41, 12}, {47.5f, 16}, {41, 19.8f}, {31, 21.8f},
             {21, 21.8f}, {12, 20}},
            hull, 4.0f, 3.0f);
  // Tail fin.
  s.Polygon({{13, 12.5f}, {15.5f, 2.5f}, {20.5f, 2.5f}, {25, 11}}, blue, 1.5f, 2.0f, 1.0f);
  // Blue stripe along the hull and the nose tip.
  s.Polygon({{18, 15.2f}, {41, 15}, {45.5f, 16.3f}, {41, 17.6f}, {18, 17.8f}}, blue, 1.0f, 1.0f, 2.4f);
  // Lower wing, toward the viewer.
  s.Polygon({{17, 19}, {31, 19}, {37, 22.5f}, {23, 29.8f}, {14, 29.8f}}, blue, 1.6f, 2.0f, 1.5f);
  s.Polygon({{15, 27.3f}, {24, 27.3f}, {23, 29.8f}, {14, 29.8f}}, navy, 0.8f, 1.0f, 2.5f);
  // Cannon under the nose.
  s.Polygon({{35, 20}, {46, 20.2f}, {46, 22}, {35, 22.2f}}, metal, 0.8f, 1.0f, 1.5f);
  // Canopy.
  s.Dome(33, 12.4f, 6.8f, 3.3f, glass, 2.5f, 2.2f);
  s.Groove({22, 10}, {22, 21.5f}, 0.6f);
  s.Groove({28, 19}, {34, 22}, 0.5f, 0.5f);
  return s.Render(Hex(0x060A18));
}

// Thruster flame of frame f, added behind the nozzle.
void Thruster(Canvas& c, int f) {
  static const float kLength[3] = {10.0f, 13.0f, 8.0f};
  static const float kWidth[3] = {3.4f, 3.0f, 3.7f};
  const float len = kLength[f];
  Canvas flame(kShipW, kShipH);
  flame.GlowEllipse(9.5f - len * 0.5f, 16, len * 0.85f, kWidth[f] * 1.6f, Hex(0x1070FF), 0.9f, 1.4f);
  flame.GlowEllipse(9.5f - len * 0.35f, 16, len * 0.6f, kWidth[f], Hex(0x40E8FF), 1.0f, 1.2f);
  flame.GlowEllipse(9.0f - len * 0.15f, 16, len * 0.3f, kWidth[f] * 0.55f, Hex(0xFFFFFF), 1.3f, 1.0f);
  flame.MakeAdditive();
  Canvas out(kShipW, kShipH);
  out.DrawOver(flame, 0, 0);
  out.DrawOver(c, 0, 0);
  c = out;
}

// Shield bubble of frame f: a bright rim and a band of light sweeping round it.
Canvas Shield(int f) {
  Canvas c(kShipW, kShipH);
  const float cx = 25, cy = 16, rx = 22.5f, ry = 15.0f;
  const float sweep = f * 2.094f;
  for (int y = 0; y < kShipH; ++y) {
    for (int x = 0; x < kShipW; ++x) {
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d > 1.05f) continue;
      const float rim = std::exp(-std::pow((d - 0.93f) / 0.07f, 2.0f));
      const float inner = 0.18f * d * d;
      const float a = std::atan2(dy, dx);
      const float band = 0.5f + 0.5f * std::cos(a * 3 - sweep);
      const float hex = 0.5f + 0.5f * std::sin((x + y * 0.5f) * 1.3f + f * 2.0f) * std::sin((y - x * 0.5f) * 1.3f);
      const float v = std::min(1.0f, rim * (0.6f + 0.5f * band) + inner * (0.6f + 0.4f * hex) * (0.5f + band));
      c.Over(x, y, Mix(Hex(0x2AA8FF), Hex(0xE8FFFF), std::min(1.0f, rim * band)), v);
    }
  }
  return c;
}

Canvas PowerUpSheet() {
  Canvas c(180, 80);
  const char* banners[3] = {"POWER UP: WIDE LASER", "POWER UP: LOCK-ON", "POWER UP: MAX POWER"};
  for (int i = 0; i < 3; ++i) {
    TextStyle s = GoldStyle();
    s.outlineWidth = 1.2f;
    s.shadowOffset = 1;
    DrawText(c, banners[i], 0, 20 * i, 180, 20, s);
  }
  TextStyle bomb = EmberStyle();
  bomb.outlineWidth = 1.2f;
  bomb.shadowOffset = 1;
  DrawText(c, "BOMB+1", 20, 60, 60, 20, bomb);
  TextStyle ship = CoolStyle();
  ship.outlineWidth = 1.2f;
  ship.shadowOffset = 1;
  DrawText(c, "1UP", 80, 60, 60, 20, ship);
  return c;
}

}  // namespace

Canvas PlayerShipFrame(int f) {
  Canvas frame = ShipBody();
  Thruster(frame, f);
  return frame;
}

void AddPlayerPictures(PictureList& out) {
  Canvas page(kShipW * 3, kShipH * 2);
  for (int f = 0; f < 3; ++f) {
    page.DrawOver(PlayerShipFrame(f), kShipW * f, 0);
    page.DrawOver(Shield(f), kShipW * f, kShipH);
  }
  out.push_back({"player.bmp", page, GridCuts(sheet::kPlayer)});
  std::vector<Cut> cuts = GridCuts(sheet::kPowerUpBanners);
  cuts.push_back(CutOf(sheet::kBombLabel));
  cuts.push_back(CutOf(sheet::kShipLabel));
  out.push_back({"power_up.bmp", PowerUpSheet(), cuts});
}
