// items.bmp (the head-up display's labels, gauge segment, digits, separator and icons above, the
// eight item pictures below) and the two looping auras of the extra-ship and bomb items.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lit_sprite.h"
#include "picture_list.h"
#include "text_render.h"

namespace {

constexpr float kPi = 3.14159265f;

TextStyle HudStyle() {
  TextStyle s = CoolStyle();
  s.outlineWidth = 1.3f;
  s.shadowOffset = 1;
  s.shadow = 0.7f;
  return s;
}

// Half size by averaging 2 x 2 pixels.
Canvas Halved(const Canvas& c) {
  Canvas out(c.width() / 2, c.height() / 2);
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      Rgba s;
      for (int k = 0; k < 4; ++k) {
        const Rgba& p = c.At(2 * x + k % 2, 2 * y + k / 2);
        s.r += p.r / 4;
        s.g += p.g / 4;
        s.b += p.b / 4;
        s.a += p.a / 4;
      }
      out.Ref(x, y) = s;
    }
  }
  return out;
}

Canvas BombIcon() {
  LitSprite s(24, 16);
  s.Polygon({{2, 4}, {6, 8}, {2, 12}, {5, 8}}, Material{Hex(0x8090A8)}, 0.6f, 1.0f);
  s.Ellipse(13, 8, 8.5f, 5.5f, Material{Hex(0xD83020), 0.7f, 30}, 3.0f, 3.0f);
  s.Polygon({{9, 4}, {11, 4}, {11, 12}, {9, 12}}, Material{Hex(0xF0C040)}, 0.5f, 1.0f, 2.5f);
  return s.Render(Hex(0x140404));
}

// A round token: an orb with a letter or mark on it.
Canvas Token(int size, Rgb colour, const std::string& mark, Rgb markColour) {
  LitSprite s(size, size);
  const float r = size * 0.5f - 2;
  s.Ellipse(size * 0.5f, size * 0.5f, r, r, Material{Scale(colour, 0.7f), 0.6f, 28}, size * 0.12f, size * 0.1f);
  s.Dome(size * 0.5f, size * 0.5f, r * 0.78f, r * 0.78f, Material{colour, 0.9f, 40, 0.15f}, size * 0.15f, size * 0.05f);
  Canvas c = s.Render(Hex(0x05060A));
  if (!mark.empty()) {
    TextStyle t;
    t.top = markColour;
    t.middle = markColour;
    t.bottom = Scale(markColour, 0.8f);
    t.outline = Scale(colour, 0.25f);
    t.outlineWidth = size > 30 ? 1.6f : 1.0f;
    t.shadow = 0;
    DrawText(c, mark, size / 5, size / 5, size - 2 * (size / 5), size - 2 * (size / 5), t);
  }
  return c;
}

// A faceted gem: points items that sparkle.
Canvas Gem(int size, Rgb colour, int facets) {
  LitSprite s(size, size);
  const float c = size * 0.5f, r = size * 0.5f - 1.5f;
  std::vector<Point> outline;
  for (int i = 0; i < facets; ++i) {
    const float a = -kPi / 2 + i * 2 * kPi / facets;
    const float rr = (facets > 6 && i % 2) ? r * 0.5f : r;
    outline.push_back({c + std::cos(a) * rr, c + std::sin(a) * rr});
  }
  s.Polygon(outline, Material{colour, 0.9f, 40}, size * 0.22f, size * 0.16f);
  Canvas out = s.Render(Hex(0x04050A));
  out.Glow(c - size * 0.15f, c - size * 0.18f, size * 0.16f, Hex(0xFFFFFF), 0.8f, 1.5f);
  return out;
}

Canvas ItemsSheet() {
  Canvas c(256, 144);
  const TextStyle hud = HudStyle();
  // Each label must end before the numbers the display draws after it.
  const auto& labels = sheet::kHudLabels;
  auto label = [&](int i, const char* text, const TextStyle& style) {
    const SheetRect& r = labels[i];
    DrawTextSized(c, text, r.x, r.y, r.width, r.height, 14, style, Align::kLeft);
  };
  label(0, "SCORE", hud);
  label(1, "HIGH", hud);
  label(2, "POWER", hud);
  TextStyle hyper = GoldStyle();
  hyper.outlineWidth = 1.3f;
  hyper.shadowOffset = 1;
  label(3, "HYPER", hyper);
  label(4, "FPS", hud);
  label(5, "LEVEL", hud);
  // Gauge segment, the 4 x 20 cell at (180, 20): a bar 3 pixels wide, light so that the tints read.
  constexpr int kSegmentTop = 20;
  for (int y = 1; y < 19; ++y) {
    const float t = (y - 1) / 17.0f;
    const Rgb col = Mix(Hex(0xE8FFFF), Hex(0x40A0FF), t);
    c.FillRect(180, kSegmentTop + y, 183, kSegmentTop + y + 1, col);
  }
  c.FillRect(180, kSegmentTop, 183, kSegmentTop + 1, Hex(0x102040), 0.8f);
  c.FillRect(180, kSegmentTop + 19, 183, kSegmentTop + 20, Hex(0x102040), 0.8f);
  // Digits, 14 pixels wide within their 20 x 20 cells (they are drawn 17 apart).
  TextStyle digits = HudStyle();
  digits.top = Hex(0xFFFFFF);
  digits.middle = Hex(0xFFF2B0);
  digits.bottom = Hex(0xFFB040);
  digits.outline = Hex(0x1A0C00);
  for (int d = 0; d < 10; ++d) {
    const SheetRect& r = sheet::kHudDigits[d];
    DrawTextSized(c, std::to_string(d), r.x, r.y, r.width, r.height, 17, digits);
  }
  // Separator: a small dot low in the left of its cell, clear of the digit that follows.
  c.FillEllipse(204.5f, 55.5f, 2.6f, 2.6f, Hex(0x1A0C00));
  c.FillEllipse(204.5f, 55.5f, 1.7f, 1.7f, Hex(0xFFE090));
  c.DrawOver(Halved(PlayerShipFrame(0)), 0, 72);
  c.DrawOver(BombIcon(), 24, 72);
  // The items.
  c.DrawOver(Token(48, Hex(0x3080FF), "", {}), 0, 96);
  c.DrawOver(Halved(PlayerShipFrame(1)), 12, 112);
  TextStyle oneUp = HudStyle();
  oneUp.outlineWidth = 1.2f;
  DrawText(c, "1UP", 8, 98, 32, 14, oneUp);
  c.DrawOver(Token(48, Hex(0xE03020), "B", Hex(0xFFF0C0)), 48, 96);
  c.DrawOver(Token(24, Hex(0x30C050), "P", Hex(0xFFFFFF)), 96, 96);
  c.DrawOver(Gem(24, Hex(0xC07840), 4), 120, 96);
  c.DrawOver(Gem(24, Hex(0xC0D0E0), 6), 144, 96);
  c.DrawOver(Gem(24, Hex(0xFFC830), 6), 168, 96);
  c.DrawOver(Gem(24, Hex(0x50E0FF), 8), 192, 96);
  c.DrawOver(Gem(32, Hex(0xFF60E0), 10), 216, 96);
  return c;
}

// An aura of 16 cells: a ring of light with beads running round it, one lap per loop.
Canvas Aura(Rgb ring, Rgb bead, float beadCount) {
  Canvas c(320, 320);
  for (int i = 0; i < 16; ++i) {
    const float phase = i / 16.0f * 2 * kPi;
    const int x0 = (i % 4) * 80, y0 = (i / 4) * 80;
    const float pulse = 0.8f + 0.2f * std::cos(phase * 2);
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 80; ++x) {
        const float dx = x + 0.5f - 40, dy = y + 0.5f - 40;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float a = std::atan2(dy, dx);
        const float band = std::exp(-std::pow((d - 31) / 3.5f, 2.0f)) * pulse;
        const float beads = std::pow(0.5f + 0.5f * std::cos(a * beadCount - phase * beadCount / 4), 8.0f) *
                            std::exp(-std::pow((d - 31) / 2.5f, 2.0f));
        const float haze = std::exp(-std::pow((d - 28) / 9.0f, 2.0f)) * 0.25f;
        c.Add(x0 + x, y0 + y, ring, band * 0.7f + haze);
        c.Add(x0 + x, y0 + y, bead, beads * 1.2f);
      }
    }
  }
  c.MakeAdditive();
  return c;
}

}  // namespace

void AddItemPictures(PictureList& out) {
  std::vector<Cut> cuts = CutsOf(sheet::kHudLabels);
  for (const SheetRect& r : {sheet::kHudGaugeSegment, sheet::kHudSeparator, sheet::kHudShipIcon,
                             sheet::kHudBombIcon}) {
    cuts.push_back(CutOf(r));
  }
  for (const SheetRect& r : sheet::kItems) cuts.push_back(CutOf(r));
  for (const SheetRect& r : sheet::kHudDigits) cuts.push_back(CutOf(r));
  out.push_back({"items.bmp", ItemsSheet(), cuts});
  out.push_back({"item_effect[bomb].bmp", Aura(Hex(0xFF4020), Hex(0xFFD060), 6), GridCuts(sheet::kItemAura)});
  out.push_back({"item_effect[1up].bmp", Aura(Hex(0x20A0FF), Hex(0xC0FFFF), 8), GridCuts(sheet::kItemAura)});
}
