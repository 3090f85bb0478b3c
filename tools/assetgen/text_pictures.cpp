// The text pictures of the screens, all in the house style: the title "ZANDRELLE", the studio logo,
// the title prompt and menu with its cursor arrows, the screen headings, the game-over and
// game-clear words, the level-up and hyper-mode banners, the ranking's column headings and page
// arrows, the name-entry headings, help line and name frame, the bottom help bars, and the replays
// screen's heading, keys and the marks over a watched replay.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "picture_list.h"
#include "text_render.h"

namespace {

// A hint's words with today's keys.
std::string Today(const char* words) { return sheet::hint::Expand(words, {}); }

// The styles of the hint fonts: the help bars' and the name entry's light capitals, the prompt's
// gold ones.
TextStyle PromptStyle() {
  TextStyle s = GoldStyle();
  s.outlineWidth = 2.0f;
  return s;
}

// One glyph of a hint font into its cell: the ink centred in its advance box, its capitals where
// the style's DrawTextSized puts them in a box of the cell's height, the fill shaded over the
// capitals' rows as in a whole line.
void HintGlyph(Canvas& c, const sheet::HintFontSheet& font, int index, const TextStyle& style,
               int layer) {
  const char ch = static_cast<char>(sheet::kHintFirstChar + index);
  if (ch == ' ') return;
  const TextInk ink = RenderText(std::string(1, ch), style.face, font.size);
  const SheetRect cell = font.Glyph(layer, index);
  const int capHeight = static_cast<int>(std::lround(font.size * 0.73f));
  const int baseline = cell.y +
                       static_cast<int>(std::lround((cell.height + font.size * 0.73f) * 0.5f)) -
                       (style.shadow > 0 ? style.shadowOffset / 2 : 0);
  const int x = cell.x + font.pad + (font.advance[index] - ink.mask.width) / 2;
  TextStyle drawn = style;
  if (layer == 1) {  // the fill alone
    drawn.outlineWidth = 0;
    drawn.shadow = 0;
  }
  DrawInkBanded(c, ink.mask, x, baseline - ink.baseline, drawn, baseline - capHeight, capHeight + 1);
}

// A help bar along the bottom edge: a dark band fading upward with a line of text.
Canvas HelpBar(const std::string& text, Align align, int width = 640);

Canvas HintFonts() {
  Canvas c(sheet::kHintSheetWidth, sheet::kHintSheetHeight);
  const std::pair<const sheet::HintFontSheet*, TextStyle> fonts[] = {
      {&sheet::kHintBarFont, PlainStyle()},
      {&sheet::kHintLabelFont, PlainStyle()},
      {&sheet::kHintPromptFont, PromptStyle()}};
  for (const auto& [font, style] : fonts) {
    for (int layer = 0; layer < 2; ++layer) {
      for (int i = 0; i < font->Cells(); ++i) HintGlyph(c, *font, i, style, layer);
    }
  }
  c.DrawOver(HelpBar("", Align::kCenter), sheet::kHintBarBand.x, sheet::kHintBarBand.y);
  return c;
}

// A soft additive halo behind a text picture, from its own alpha.
void Halo(Canvas& c, Rgb colour, int radius, float strength) {
  const Mask glow = Blurred(Dilate(c.Alpha(), 2.0f), radius);
  Canvas under(c.width(), c.height());
  under.FillMask(glow, 0, 0, [&](int, int) { return colour; }, strength);
  under.DrawOver(c, 0, 0);
  c = under;
}

// A filled arrow with a bevel of two tones and a dark rim, pointing right (dir 1) or left (-1).
void Arrow(Canvas& c, float cx, float cy, float size, int dir, Rgb light, Rgb dark) {
  const float s = size * 0.5f;
  std::vector<Point> outer = {{cx - s * 0.8f * dir, cy - s}, {cx + s * 0.9f * dir, cy}, {cx - s * 0.8f * dir, cy + s}};
  std::vector<Point> upper = {{cx - s * 0.6f * dir, cy - s * 0.7f}, {cx + s * 0.6f * dir, cy}, {cx - s * 0.6f * dir, cy}};
  std::vector<Point> lower = {{cx - s * 0.6f * dir, cy}, {cx + s * 0.6f * dir, cy}, {cx - s * 0.6f * dir, cy + s * 0.7f}};
  c.FillPolygon(outer, Hex(0x0A0A18));
  Canvas inner(c.width(), c.height());
  inner.FillPolygon(upper, light);
  inner.FillPolygon(lower, dark);
  c.DrawOver(inner, 0, 0);
  c.Outline(Hex(0x0A0A18), 1.2f);
}

void VerticalArrow(Canvas& c, float cx, float cy, float w, float h, int dir, Rgb light, Rgb dark) {
  std::vector<Point> tri = {{cx - w / 2, cy - h / 2 * dir}, {cx + w / 2, cy - h / 2 * dir}, {cx, cy + h / 2 * dir}};
  c.FillPolygon(tri, dark);
  std::vector<Point> left = {{cx - w / 2 + 3, cy - h / 2 * dir + 2 * dir}, {cx, cy - h / 2 * dir + 2 * dir}, {cx, cy + h / 2 * dir - 4 * dir}};
  c.FillPolygon(left, light);
  c.Outline(Hex(0x0A0A18), 1.2f);
}

Canvas Title() {
  Canvas c(640, 240);
  TextStyle s = CoolStyle();
  s.top = Hex(0xFFFFFF);
  s.middle = Hex(0x9ADFFF);
  s.bottom = Hex(0x1848C8);
  s.outline = Hex(0x050A24);
  s.outlineWidth = 3.5f;
  s.shadowOffset = 5;
  s.shadow = 0.7f;
  DrawText(c, "ZANDRELLE", 20, 30, 600, 130, s, Align::kCenter, 120);
  // A gold rule and the subtitle beneath.
  for (int x = 90; x < 550; ++x) {
    const float t = std::fabs((x - 320) / 230.0f);
    c.FillRect(x, 172, x + 1, 175, Mix(Hex(0xFFE080), Hex(0xC06010), t), 1.0f - t * t);
  }
  TextStyle sub = GoldStyle();
  sub.outlineWidth = 1.6f;
  DrawTextSized(c, "DEEP  SPACE  ASSAULT", 0, 180, 640, 40, 24, sub);
  Halo(c, Hex(0x1040A0), 6, 0.55f);
  return c;
}

Canvas Logo() {
  Canvas c(228, 96);
  // Emblem: a ringed planet.
  Canvas emblem(228, 96);
  emblem.FillEllipse(40, 48, 26, 26, Hex(0x0A1030));
  for (int y = 22; y < 75; ++y) {
    for (int x = 14; x < 67; ++x) {
      const float dx = (x + 0.5f - 40) / 24, dy = (y + 0.5f - 48) / 24;
      const float d2 = dx * dx + dy * dy;
      if (d2 >= 1) continue;
      const float lit = std::max(0.0f, -0.6f * dx - 0.6f * dy + 0.5f * std::sqrt(1 - d2));
      emblem.Over(x, y, Mix(Hex(0x1A2C80), Hex(0x9AE8FF), std::min(1.0f, lit)), std::min(1.0f, (1 - d2) * 12));
    }
  }
  for (int i = 0; i < 120; ++i) {
    const float a0 = i * 6.2832f / 120, a1 = (i + 1) * 6.2832f / 120;
    const bool behind = std::sin(a0) < 0;
    if (behind && std::fabs(std::cos(a0)) < 0.85f) continue;
    emblem.Capsule({40 + 36 * std::cos(a0), 48 + 9 * std::sin(a0) - 6 * std::cos(a0)},
                   {40 + 36 * std::cos(a1), 48 + 9 * std::sin(a1) - 6 * std::cos(a1)}, 1.6f, Hex(0xFFD060));
  }
  c.DrawOver(emblem, 0, 0);
  TextStyle name = CoolStyle();
  name.outlineWidth = 2.0f;
  DrawText(c, "NOVAFIELD", 82, 18, 144, 40, name, Align::kLeft, 30);
  TextStyle works = GoldStyle();
  works.outlineWidth = 1.4f;
  DrawTextSized(c, "G A M E S", 82, 54, 144, 26, 17, works, Align::kLeft);
  return c;
}

Canvas Menu() {
  Canvas c(192, 160);
  TextStyle prompt = GoldStyle();
  prompt.outlineWidth = 2.0f;
  const auto& parts = sheet::kMenuParts;
  DrawText(c, Today(sheet::hint::kPrompt), parts[0].x, parts[0].y, parts[0].width, parts[0].height, prompt, Align::kCenter, 24);
  TextStyle entry = CoolStyle();
  entry.outlineWidth = 2.0f;
  const char* entries[4] = {"GAME START", "RANKING", "CONFIG", "EXIT"};
  for (int i = 0; i < 4; ++i) {
    const SheetRect& r = parts[1 + i];
    DrawTextSized(c, entries[i], r.x, r.y, r.width, r.height, 22, entry);
  }
  Canvas right(32, 32), left(32, 32);
  Arrow(right, 16, 16, 20, 1, Hex(0xFFF0A0), Hex(0xE08020));
  Arrow(left, 16, 16, 20, -1, Hex(0xFFF0A0), Hex(0xE08020));
  c.DrawOver(right, parts[5].x, parts[5].y);
  c.DrawOver(left, parts[6].x, parts[6].y);
  return c;
}

Canvas BigWord(int w, int h, const std::string& text, TextStyle s, float maxSize, Rgb halo) {
  Canvas c(w, h);
  s.outlineWidth = 3.0f;
  s.shadowOffset = 4;
  DrawText(c, text, 8, 8, w - 16, h - 16, s, Align::kCenter, maxSize);
  Halo(c, halo, 5, 0.5f);
  return c;
}

Canvas Heading(const std::string& text) {
  Canvas c(240, 56);
  TextStyle s = CoolStyle();
  s.outlineWidth = 2.5f;
  s.shadowOffset = 3;
  DrawText(c, text, 4, 4, 232, 44, s, Align::kCenter, 40);
  for (int x = 20; x < 220; ++x) {
    const float t = std::fabs((x - 120) / 100.0f);
    c.FillRect(x, 51, x + 1, 53, Mix(Hex(0xFFE080), Hex(0xC06010), t), 1.0f - t * t);
  }
  return c;
}

// A help bar along the bottom edge: a dark band fading upward with a line of text.
Canvas HelpBar(const std::string& text, Align align, int width) {
  Canvas c(width, 24);
  for (int y = 0; y < 24; ++y) c.FillRect(0, y, width, y + 1, Hex(0x040818), 0.15f + 0.55f * y / 23.0f);
  c.FillRect(0, 0, width, 1, Hex(0x4080D0), 0.6f);
  TextStyle s = PlainStyle();
  DrawTextSized(c, text, 8, 0, width - 16, 24, 13, s, align);
  return c;
}

// The pause: the word, and the keys that resume, give up and quit in the prompt's style.
Canvas Pause() {
  Canvas c(448, 224);
  const SheetRect& w = sheet::kPauseWord;
  TextStyle word = CoolStyle();
  word.outlineWidth = 3.0f;
  word.shadowOffset = 4;
  DrawText(c, "PAUSED", w.x + 8, w.y + 8, w.width - 16, w.height - 16, word, Align::kCenter, 88);
  Halo(c, Hex(0x1040A0), 5, 0.5f);
  const char* lines[3] = {sheet::hint::kResume, sheet::hint::kGiveUp, sheet::hint::kQuit};
  for (int i = 0; i < 3; ++i) {
    const SheetRect& r = sheet::kPauseLines[i];
    DrawTextSized(c, Today(lines[i]), r.x, r.y, r.width, r.height, sheet::kHintPromptFont.size,
                  PromptStyle());
  }
  return c;
}

Canvas LevelUp() {
  Canvas c(128, 64);
  TextStyle a = GoldStyle();
  a.outlineWidth = 2.0f;
  DrawText(c, "LEVEL UP!", 2, 0, 124, 32, a, Align::kCenter, 22);
  TextStyle b = a;
  b.top = Hex(0xFFFFFF);
  b.middle = Hex(0xFFFFD0);
  b.bottom = Hex(0xFFB040);
  b.outline = Hex(0x602000);
  DrawText(c, "LEVEL UP!", 2, 32, 124, 32, b, Align::kCenter, 22);
  return c;
}

Canvas Page() {
  Canvas c(48, 48);
  VerticalArrow(c, 24, 12, 30, 16, -1, Hex(0xB0F0FF), Hex(0x2070E0));
  VerticalArrow(c, 24, 36, 30, 16, 1, Hex(0xB0F0FF), Hex(0x2070E0));
  return c;
}

Canvas Hyper() {
  Canvas c(608, 96);
  TextStyle s = CoolStyle();
  s.top = Hex(0xFFFFFF);
  s.middle = Hex(0x80E8FF);
  s.bottom = Hex(0x0070FF);
  s.outlineWidth = 3.0f;
  s.shadowOffset = 3;
  DrawText(c, "HYPER MODE", 0, 0, 608, 62, s, Align::kCenter, 56);
  TextStyle t = GoldStyle();
  t.outlineWidth = 1.8f;
  DrawTextSized(c, "BREAK THEM ALL!", 0, 60, 608, 32, 24, t);
  Halo(c, Hex(0x0060FF), 6, 0.6f);
  return c;
}

Canvas ColumnHeadings() {
  Canvas c(96, 32);
  TextStyle s = GoldStyle();
  s.face = Face::kCondensedBold;
  s.outlineWidth = 1.0f;
  s.shadowOffset = 1;
  const char* words[4] = {"RANK", "NAME", "SCORE", "GRADE"};
  for (int i = 0; i < 4; ++i) DrawTextSized(c, words[i], 48 * (i % 2), 16 * (i / 2), 48, 16, 12, s);
  return c;
}

Canvas NameEntry() {
  Canvas c(576, 96);
  TextStyle head = GoldStyle();
  head.outlineWidth = 2.5f;
  head.shadowOffset = 3;
  const auto& parts = sheet::kNameEntryParts;
  // The heading keeps a margin of 4 pixels at the sides and 2 at the top and bottom.
  DrawText(c, "NEW RECORD!  ENTER YOUR NAME", parts[0].x + 4, parts[0].y + 2, parts[0].width - 8,
           parts[0].height - 4, head, Align::kCenter, 34);
  TextStyle label = CoolStyle();
  label.outlineWidth = 1.6f;
  for (int i = 1; i <= 2; ++i) {
    const SheetRect& r = parts[i];
    DrawTextSized(c, i == 1 ? "YOUR SCORE" : "YOUR GRADE", r.x, r.y, r.width, r.height, 17, label, Align::kLeft);
  }
  TextStyle help = PlainStyle();
  const SheetRect& r = parts[3];
  DrawText(c, Today(sheet::hint::kNameEntryHelp), r.x, r.y, r.width, r.height, help, Align::kLeft, 14);
  return c;
}

// The frame behind the name: eight slots, 32 apart from x 32.
Canvas NameFrame() {
  Canvas c(320, 40);
  for (int y = 0; y < 40; ++y) c.FillRect(8, y, 312, y + 1, Hex(0x081430), 0.55f);
  c.FillRect(8, 0, 312, 1, Hex(0x4080D0), 0.8f);
  c.FillRect(8, 39, 312, 40, Hex(0x4080D0), 0.8f);
  for (int k = 0; k < 8; ++k) {
    const float x = 32 + 32 * k;
    c.FillRect(x + 3, 35, x + 29, 37, Hex(0xFFD060));
  }
  return c;
}

// The REPLAY badge over a watched replay: a dark plate with a red recording dot and the word.
Canvas ReplayBadge() {
  Canvas c(112, 32);
  for (int y = 2; y < 30; ++y) c.FillRect(2, y, 110, y + 1, Hex(0x040818), 0.55f + 0.2f * (y - 2) / 27.0f);
  c.FillRect(2, 2, 110, 3, Hex(0x4080D0), 0.8f);
  c.FillRect(2, 29, 110, 30, Hex(0x4080D0), 0.8f);
  c.FillEllipse(17, 16, 6, 6, Hex(0xFF3030));
  c.FillEllipse(15.5f, 14.5f, 2, 2, Hex(0xFFC0B0));
  TextStyle s = GoldStyle();
  s.outlineWidth = 1.6f;
  DrawTextSized(c, "REPLAY", 28, 4, 80, 24, 18, s, Align::kLeft);
  return c;
}

// The keys over a watched replay, one bar each for a replay watched from the list and from the
// command line; the bars leave the frame rate at the bottom-left corner free.
Canvas ReplayWatchKeys() {
  const int width = sheet::kReplayWatchKeys.cellWidth;
  Canvas c(width, 48);
  c.DrawOver(HelpBar(Today(sheet::hint::kWatchFromList), Align::kRight, width), 0, 0);
  c.DrawOver(HelpBar(Today(sheet::hint::kWatchFromFile), Align::kRight, width), 0, 24);
  return c;
}

}  // namespace

void AddTextPictures(PictureList& out) {
  out.push_back({"GAMETITLE.bmp", Title(), {}});
  out.push_back({"logo.bmp", Logo(), {}});
  out.push_back({"menu.bmp", Menu(), CutsOf(sheet::kMenuParts)});
  TextStyle plain = PlainStyle();
  Canvas notInstalled(320, 64);
  DrawText(notInstalled, "NOT INSTALLED", 0, 0, 320, 64, plain, Align::kCenter, 36);
  out.push_back({"not_install.bmp", notInstalled, {}});
  out.push_back({"GAMECLEAR.bmp", BigWord(404, 96, "GAME CLEAR", GoldStyle(), 64, Hex(0xFFA020)), {}});
  out.push_back({"GAMEOVER.bmp", BigWord(512, 160, "GAME OVER", EmberStyle(), 96, Hex(0xC01000)), {}});
  out.push_back({"ranking.bmp", Heading("RANKING"), {}});
  out.push_back({"config.bmp", Heading("CONFIG"), {}});
  out.push_back({"enter_name.bmp", NameFrame(), {}});
  out.push_back({"name_entry.bmp", NameEntry(), CutsOf(sheet::kNameEntryParts)});
  out.push_back({"under.bmp", HelpBar(Today(sheet::hint::kTitleHelp), Align::kCenter), {}});
  out.push_back({"back_totitle.bmp", HelpBar(Today(sheet::hint::kBackToTitle), Align::kRight), {}});
  out.push_back({"hint_font.bmp", HintFonts(), {}});
  out.push_back({"pause.bmp", Pause(), {}});
  out.push_back({"level_up.bmp", LevelUp(), GridCuts(sheet::kLevelUp)});
  out.push_back({"page.bmp", Page(), GridCuts(sheet::kPageArrows)});
  out.push_back({"breaking_them.bmp", Hyper(), {}});
  out.push_back({"ranking_graph.bmp", ColumnHeadings(), GridCuts(sheet::kColumnHeads)});
  out.push_back({"replays.bmp", Heading("REPLAYS"), {}});
  out.push_back(
      {"replays_keys.bmp", HelpBar(Today(sheet::hint::kReplaysHelp), Align::kCenter), {}});
  out.push_back({"replay_badge.bmp", ReplayBadge(), {}});
  out.push_back({"replay_watch_keys.bmp", ReplayWatchKeys(), GridCuts(sheet::kReplayWatchKeys)});
}
