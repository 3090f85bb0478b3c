// What the configuration screen keeps between frames: its pictures, the entry pointed at and the
// assignment of the action buttons in progress. ConfigScene in config_screen.cpp and the title's
// entry hook are the only code that changes them.
#pragma once

#include <array>
#include <cstdint>

struct ConfigScreen {
  int32_t titleImage = -1;           // the screen's heading
  int32_t backToTitle = -1;          // the hint along the bottom edge (the ranking's picture)
  int32_t cursorMark = -1;           // the title menu's left cursor mark
  int32_t fontImage = -1;            // the sheet the glyphs are cut from
  std::array<int32_t, 54> glyphs{};  // captions, values, digits and button names
  int16_t cursor = 0;                // the row pointed at (the rows: config_screen.cpp)
  bool keyEditing = false;           // the three action buttons are being assigned
  int16_t editPosition = 0;          // the action button assigned next, 0-2 (3 done)
  std::array<int16_t, 3> pendingButtons{};  // the assignment made distinct before it is kept
};
