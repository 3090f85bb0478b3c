// The two glyph sheets of the menus. ranking_font.bmp: the name-entry keyboard (104 codes in a
// 13 x 8 grid: A-Z, a-z, the digits at 52-61, symbols, the blank 64, the delete key 102 and the end
// key 103), the rank labels 1ST-20TH, fifteen rising grades (138 the widest) and the two turning
// cursor marks. config_font.bmp: every label and value of the configuration screen.
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "picture_list.h"
#include "text_render.h"

namespace {

constexpr float kPi = 3.14159265f;

// The characters of codes 0-101 (the blank 64 has none; 102 and 103 are keys drawn apart).
std::vector<std::string> KeyboardCharacters() {
  // The position in this list is the key code, so the order of the pushes is fixed: A-Z take 0-25,
  // a-z 26-51, the digits 52-61, then "." is 62 and "-" is 63.
  std::vector<std::string> keys;
  for (char c = 'A'; c <= 'Z'; ++c) keys.push_back(std::string(1, c));
  for (char c = 'a'; c <= 'z'; ++c) keys.push_back(std::string(1, c));
  for (char c = '0'; c <= '9'; ++c) keys.push_back(std::string(1, c));
  keys.push_back(".");
  keys.push_back("-");
  // The empty string holds the place of code 64, so the symbols after it still start at 65.
  // RankingFont skips empty entries and leaves that cell undrawn.
  keys.push_back("");  // 64: blank
  // These 37 strings fill codes 65 to 101. RankingFont indexes the list up to 101 without a bounds
  // check, so a symbol may be replaced but not dropped.
  const char* symbols[] = {"!", "?", "&", "#", "$", "%", "*", "+", "/", ":", ";", "<", "=",
                           ">", "@", "(", ")", "[", "]", "'", "\"", ",", "_", "^", "~", "|",
                           "\\", "{", "}", "\u2605", "\u2665", "\u266A", "\u2666", "\u2660",
                           "\u2663", "\u263A", "\u2022"};
  for (const char* s : symbols) keys.push_back(s);
  return keys;  // 102 entries
}

TextStyle KeyStyle() {
  TextStyle s = CoolStyle();
  s.outlineWidth = 1.6f;
  s.shadowOffset = 2;
  return s;
}

// A small keycap with a word on it: the delete and end keys.
void KeyCap(Canvas& c, int x, int y, const std::string& word, const TextStyle& style, Rgb edge) {
  std::vector<Point> box;
  for (int i = 0; i < 16; ++i) {
    // Sixteen points, 22.5 degrees apart, trace a rounded rectangle: the signs of cosine and sine
    // pick one of four corner centres, and each point lies 4.5 pixels out from its centre. The cap
    // reaches 14 pixels sideways and 12 up and down from the middle of the cell. For i = 2 (45
    // degrees) the point is about (x + 28.7, y + 26.7).
    const float a = i * 2 * kPi / 16;
    const float cx = x + 16 + (std::cos(a) > 0 ? 9.5f : -9.5f), cy = y + 16 + (std::sin(a) > 0 ? 7.5f : -7.5f);
    box.push_back({cx + std::cos(a) * 4.5f, cy + std::sin(a) * 4.5f});
  }
  c.FillPolygon(box, Scale(edge, 0.25f), 0.85f);
  // The modulo joins point 15 back to point 0, which closes the edge.
  for (size_t i = 0; i < box.size(); ++i) c.Capsule(box[i], box[(i + 1) % box.size()], 0.8f, edge);
  TextStyle s = style;
  s.face = Face::kCondensedBold;
  s.outlineWidth = 1.0f;
  s.shadow = 0;
  DrawTextSized(c, word, x, y, 32, 32, 11, s);
}

// The last digit picks the suffix, except for 11, 12 and 13: 3 gives 3RD, but 13 gives 13TH. The
// exceptions compare the whole number, which is enough up to 110; the rank labels need 1 to 20.
std::string Ordinal(int n) {
  const char* suffix = (n % 10 == 1 && n != 11) ? "ST" : (n % 10 == 2 && n != 12) ? "ND" : (n % 10 == 3 && n != 13) ? "RD" : "TH";
  return std::to_string(n) + suffix;
}

// Grade style: from cool grey to blue to gold as the grade rises.
TextStyle GradeStyle(int g) {  // g = 0..14
  TextStyle s = g < 5 ? PlainStyle() : g < 10 ? CoolStyle() : GoldStyle();
  s.outlineWidth = 1.5f;
  s.shadowOffset = 2;
  // The top grade starts from the gold style and replaces its four colours, keeping the outline
  // width and shadow offset set above.
  if (g == 14) {
    s.top = Hex(0xFFFFFF);
    s.middle = Hex(0xFF90F0);
    s.bottom = Hex(0x8040FF);
    s.outline = Hex(0x100020);
  }
  return s;
}

// Glyphs are placed from the same sheet rectangles that RankingCuts lists, so a layout change in
// the sheet constants moves both the drawing and its cut.
Canvas RankingFont() {
  Canvas c(544, 352);
  const std::vector<std::string> keys = KeyboardCharacters();
  const TextStyle style = KeyStyle();
  const std::vector<Cut> keyCells = GridCuts(sheet::kKeyboardKeys);
  // Stops before 102, because the key list has no entries for the two keycaps.
  for (int code = 0; code < 102; ++code) {
    if (keys[code].empty()) continue;
    std::string ch = keys[code];
    const Cut key = keyCells[code];
    DrawTextSized(c, ch, key.x, key.y, key.w, key.h, 21, style);
  }
  KeyCap(c, keyCells[102].x, keyCells[102].y, "DEL", EmberStyle(), Hex(0xFF7040));
  KeyCap(c, keyCells[103].x, keyCells[103].y, "END", GoldStyle(), Hex(0xFFD040));
  // Rank labels 1ST-20TH.
  for (int k = 0; k < 20; ++k) {
    TextStyle s = k == 0 ? GoldStyle() : k == 1 ? PlainStyle() : k == 2 ? EmberStyle() : CoolStyle();
    s.outlineWidth = 1.5f;
    // The labels are split over two arrays of ten: k = 12 draws 13TH into kRankLabels2[2].
    const SheetRect& r = k < 10 ? sheet::kRankLabels1[k] : sheet::kRankLabels2[k - 10];
    DrawTextSized(c, Ordinal(k + 1), r.x, r.y, r.width, r.height, k < 3 ? 20 : 18, s, Align::kCenter);
  }
  const char* grades[15] = {"NOVICE", "CADET",  "PILOT",    "RANGER", "HUNTER",
                            "RAIDER", "STRIKER", "VETERAN", "ELITE",  "ACE",
                            "HERO",   "CHAMPION", "LEGEND", "MYTH",   "SUPERNOVA"};
  for (int g = 0; g < 14; ++g) {
    // Five grades to an array, the same bands that GradeStyle colours: g = 7, VETERAN, goes to
    // kGrades2[2]. The fifteenth grade is left out of the loop since it has its own rectangle and
    // a larger size.
    const SheetRect& r = g < 5 ? sheet::kGrades1[g] : g < 10 ? sheet::kGrades2[g - 5] : sheet::kGrades3[g - 10];
    TextStyle s = GradeStyle(g);
    s.face = Face::kCondensedBold;
    DrawText(c, grades[g], r.x + 2, r.y, r.width - 4, r.height, s, Align::kCenter, 16);
  }
  const SheetRect& highest = sheet::kHighestGrade;
  DrawText(c, grades[14], highest.x, highest.y, highest.width, highest.height, GradeStyle(14), Align::kCenter, 24);
  // Cursor marks: A, four yellow corner ticks; B, a dashed cyan circle.
  Canvas a(32, 32), b(32, 32);
  // The first pass draws all strokes dark at radius 2, the second draws them in colour at radius
  // 1, leaving a dark rim about a pixel wide. Finishing the dark pass first keeps a dark stroke
  // from covering a coloured one where they meet.
  for (int pass = 0; pass < 2; ++pass) {
    const Rgb col = pass == 0 ? Hex(0x201000) : Hex(0xFFD840);
    const float r = pass == 0 ? 2.0f : 1.0f;
    for (int i = 0; i < 4; ++i) {
      // The tips lie on the diagonals, 14 pixels from the centre; the first is at about (25.9,
      // 25.9). From each tip two strokes run 6 pixels back inwards, turned 0.6 radians to either
      // side of the line to the centre.
      const float ang = i * kPi / 2 + kPi / 4;
      const Point tip{16 + std::cos(ang) * 14, 16 + std::sin(ang) * 14};
      a.Capsule(tip, {tip.x - std::cos(ang + 0.6f) * 6, tip.y - std::sin(ang + 0.6f) * 6}, r, col);
      a.Capsule(tip, {tip.x - std::cos(ang - 0.6f) * 6, tip.y - std::sin(ang - 0.6f) * 6}, r, col);
    }
    const Rgb cyan = pass == 0 ? Hex(0x001020) : Hex(0x60E8FF);
    for (int i = 0; i < 12; ++i) {
      // Dashes start every 30 degrees and last 15, so dash and gap are equal before the stroke
      // radius is added.
      const float a0 = i * 2 * kPi / 12, a1 = a0 + 2 * kPi / 24;
      b.Capsule({16 + std::cos(a0) * 12.5f, 16 + std::sin(a0) * 12.5f},
                {16 + std::cos(a1) * 12.5f, 16 + std::sin(a1) * 12.5f}, r, cyan);
    }
  }
  c.DrawOver(a, sheet::kKeyCursorA.x, sheet::kKeyCursorA.y);
  c.DrawOver(b, sheet::kKeyCursorB.x, sheet::kKeyCursorB.y);
  return c;
}

// The order here sets each cut's index: keys first, so that a key's code is also its index, then
// rank labels, grades, the highest grade and the two cursors. Inserting a cut earlier shifts all
// that follow.
std::vector<Cut> RankingCuts() {
  std::vector<Cut> cuts = GridCuts(sheet::kKeyboardKeys);
  for (const auto& rects : {CutsOf(sheet::kRankLabels1), CutsOf(sheet::kRankLabels2),
                            CutsOf(sheet::kGrades1), CutsOf(sheet::kGrades2),
                            CutsOf(sheet::kGrades3)}) {
    cuts.insert(cuts.end(), rects.begin(), rects.end());
  }
  for (const SheetRect& r : {sheet::kHighestGrade, sheet::kKeyCursorA, sheet::kKeyCursorB}) {
    cuts.push_back(CutOf(r));
  }
  return cuts;
}

// The configuration glyphs, each with its rectangle in the sheet.
struct ConfigGlyph {
  Cut cut;
  std::string text;
  int kind;  // 0 label, 1 value, 2 number, 3 wide name
};

// Texts are matched to sheet::kConfigGlyphs purely by position, so a new entry must go at the same
// index in both lists. ConfigFont and AddFontPictures both call this, which keeps drawings and
// cuts in step.
std::vector<ConfigGlyph> ConfigGlyphs() {
  std::vector<std::pair<std::string, int>> g;  // text and kind, in the game's order
  const char* labels[8] = {"DISPLAY", "MUSIC", "SOUND", "SHOW FPS", "BRIGHTNESS", "MUSIC TEST", "BUTTONS", "RESET ALL"};
  for (const char* label : labels) g.push_back({label, 0});
  for (const char* value : {"SMALL", "WINDOW", "FULL SCREEN", "ON", "OFF", "%"}) g.push_back({value, 1});
  // Numbers run 0 to 10 singly (indices 14-24), then in fives from 15 to 50 (25-32) and from 55 to
  // 95 (33-41); 100 is index 42.
  for (int j = 0; j <= 10; ++j) g.push_back({std::to_string(j), 2});
  for (int j = 0; j < 8; ++j) g.push_back({std::to_string(15 + 5 * j), 2});
  for (int j = 0; j < 9; ++j) g.push_back({std::to_string(55 + 5 * j), 2});
  g.push_back({"100", 2});
  for (const char* title : {"TITLE THEME", "BATTLE 1: LEVELS 1-10", "BATTLE 2: LV 11-20", "BATTLE 3: LEVEL 21 ON", "NAME ENTRY THEME"}) {
    g.push_back({title, 3});
  }
  for (const char* caption : {"LASER", "RIPPLE", "BOMB / HYPER"}) g.push_back({caption, 0});
  for (const char* key : {"Z", "X", "C"}) g.push_back({key, 1});
  std::vector<ConfigGlyph> glyphs;
  // The shorter list ends the loop, so a text without a rectangle, or a rectangle without a text,
  // is dropped silently.
  for (size_t i = 0; i < g.size() && i < sheet::kConfigGlyphs.size(); ++i) {
    glyphs.push_back({CutOf(sheet::kConfigGlyphs[i]), g[i].first, g[i].second});
  }
  return glyphs;  // 54 glyphs
}

Canvas ConfigFont() {
  Canvas c(640, 288);
  TextStyle label = CoolStyle();
  TextStyle value = GoldStyle();
  for (const ConfigGlyph& g : ConfigGlyphs()) {
    const Cut& r = g.cut;
    if (g.kind == 0) {
      DrawTextSized(c, g.text, r.x, r.y, r.w, r.h, 18, label, Align::kLeft);
    } else if (g.kind == 2) {
      // Numbers sit at the left of their cells: "100" must end before the per-cent sign.
      TextStyle s = value;
      s.face = Face::kCondensedBold;
      DrawTextSized(c, g.text, r.x, r.y, r.w, r.h, 19, s, Align::kLeft);
    } else if (g.kind == 3) {
      TextStyle s = value;
      s.face = Face::kCondensedBold;
      // The name is fitted to the cell width less 6 pixels, then placed by hand: 2 pixels in from
      // the left and one pixel above the vertical middle. In a cell 32 high, a mask 18 high would
      // start 6 pixels down.
      const TextInk ink = FitText(g.text, s.face, r.w - 6, 18, 19);
      DrawInk(c, ink.mask, r.x + 2, r.y + (r.h - ink.mask.height) / 2 - 1, s);
    } else {
      TextStyle s = value;
      // The condensed face needs both a cell under 130 pixels and more than five characters: SMALL
      // stays bold in any cell, while WINDOW turns condensed in a narrow one.
      s.face = r.w < 130 && g.text.size() > 5 ? Face::kCondensedBold : Face::kBold;
      DrawText(c, g.text, r.x, r.y, r.w, r.h, s, g.text == "%" ? Align::kCenter : Align::kLeft, 18);
    }
  }
  return c;
}

}  // namespace

// Appends two entries, each with a file name, its canvas and its cuts; entries already in the list
// stay.
void AddFontPictures(PictureList& out) {
  out.push_back({"ranking_font.bmp", RankingFont(), RankingCuts()});
  std::vector<Cut> cuts;
  for (const ConfigGlyph& g : ConfigGlyphs()) cuts.push_back(g.cut);
  out.push_back({"config_font.bmp", ConfigFont(), cuts});
}
