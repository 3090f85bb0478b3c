// What the name entry keeps between frames: its pictures, the keyboard's cursor and repeat count,
// the name spelt so far and the grade the score earned. NameEntryScene in name_entry.cpp and the
// entry hooks (EnterTitle, EnterPlay, EnterNameEntry) are the only code that changes them.
#pragma once

#include <array>
#include <cstdint>

#include "records/save_file.h"

struct NameEntryScreen {
  int32_t sheetImage = -1;         // the sheet the headings are cut from
  std::array<int32_t, 4> parts{};  // heading, score and grade captions, the keyboard's caption
  int32_t enterNameImage = -1;     // the frame around the name
  int32_t keyboardImage = -1;      // cut from the ranking font
  int32_t keyCursorA = -1, keyCursorB = -1;  // the two turning halves of the key cursor
  int16_t keyboardCursor = 0;                // the key pointed at, 0-103 (102 delete, 103 end)
  int16_t keyboardRepeat = 1;                // frames a direction has been held
  int16_t editPosition = 0;                  // the next character of the name, 0-8
  std::array<int16_t, 8> name{64, 64, 64, 64, 64, 64, 64, 64};  // glyph codes, 64 blank
  int32_t grade = kLowestGrade;                                 // the grade glyph the score earned
  bool forBoard = false;  // the name is for a replay sent to the score board, not the ranking
};
