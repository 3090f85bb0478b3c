// Text for the pictures: DejaVu through FreeType, turned into coverage masks, and the one house
// style of every text picture (capitals filled with a vertical gradient, a dark outline and a soft
// shadow), fitted into the boxes the screens draw them in.
#pragma once

#include <string>

#include "canvas.h"

enum class Face { kRegular, kBold, kCondensedBold };

// The ink of a string at a pixel size, cropped to its ink box. baseline: rows from the top of the
// mask to the baseline.
struct TextInk {
  Mask mask;
  int baseline = 0;
};
TextInk RenderText(const std::string& utf8, Face face, float pixelSize);
// The largest size (at most maxSize) whose ink fits width x height.
TextInk FitText(const std::string& utf8, Face face, int width, int height, float maxSize);
// True when the face has a glyph for the code point.
bool HasGlyph(Face face, char32_t codePoint);

struct TextStyle {
  Rgb top{1, 1, 1};
  Rgb middle{0.75f, 0.9f, 1};
  Rgb bottom{0.2f, 0.5f, 1};
  Rgb outline{0.02f, 0.03f, 0.12f};
  float outlineWidth = 1.5f;
  float shadow = 0.6f;  // opacity of the drop shadow, 0 for none
  int shadowOffset = 2;
  Face face = Face::kBold;
};

// Named palettes of the house style.
TextStyle CoolStyle();    // white to ice blue to deep blue: headings and the ship's side
TextStyle GoldStyle();    // white to gold to orange: titles, grades, rewards
TextStyle EmberStyle();   // yellow to red: warnings, game over
TextStyle PlainStyle();   // light grey to white, thin outline: small labels

enum class Align { kLeft, kCenter, kRight };

// Draws the text fitted inside the box (x, y, w, h), centred vertically, in the style.
void DrawText(Canvas& c, const std::string& utf8, int x, int y, int w, int h, const TextStyle& s,
              Align align = Align::kCenter, float maxSize = 200.0f);
// Draws the text at a fixed pixel size, its capitals centred vertically in the box (x, y, w, h) on
// a shared baseline, so a set of glyphs drawn one per cell lines up.
void DrawTextSized(Canvas& c, const std::string& utf8, int x, int y, int w, int h, float size,
                   const TextStyle& s, Align align = Align::kCenter);
// Draws ink already rendered, its top-left at (x, y), in the style.
void DrawInk(Canvas& c, const Mask& ink, int x, int y, const TextStyle& s);
// The same with the fill's gradient running over the rows bandTop to bandTop + bandHeight - 1
// instead of the ink's own: glyphs drawn one by one then shade as the line they belong to.
void DrawInkBanded(Canvas& c, const Mask& ink, int x, int y, const TextStyle& s, int bandTop,
                   int bandHeight);
