// What the ranking screen keeps between frames: its pictures, the entry shown in the top row and
// the blink of the page arrows; and the ranking font, whose glyphs the name entry shares. The
// ranking's operations (RankingScene, InsertRankingEntry) live in ranking_screen.cpp.
#pragma once

#include <array>
#include <cstdint>

constexpr uint16_t kNameGlyphs = 104;  // codes 0-103 are name characters; 64 is the blank

// ranking_font.bmp cut into letters and signs (0-103), rank numbers (104-123), grades (124-138);
// the on-screen keyboard is cut from the same sheet.
struct RankingFont {
  int32_t image = -1;
  std::array<int32_t, 139> glyphs{};
};

// The glyph of a name code; a code outside the keyboard (a damaged save.dat) shows as a blank.
inline int32_t NameGlyph(const RankingFont& font, uint16_t code) {
  return font.glyphs[code < kNameGlyphs ? code : 64];
}

// Where a score enters the ranking, 0 (first) to 19: below every entry above it, above those it
// equals or beats. Entry 19 is never compared: a game enters only with a score above it.
int RankingPosition(uint32_t entryScore);

struct RankingScreen {
  int32_t titleImage = -1;               // the screen's heading
  int32_t backToTitle = -1;              // the hint along the bottom edge
  std::array<int32_t, 2> pageCells{};    // the arrows up and down
  std::array<int32_t, 4> columnHeads{};  // rank, name, score, grade
  int32_t page = 0;                      // the entry shown in the top row, 0-10
  int16_t arrowAlpha = 304;              // the arrows' opacity, 304 down to 0 and back
  bool arrowRising = false;              // arrowAlpha climbs this frame
};
