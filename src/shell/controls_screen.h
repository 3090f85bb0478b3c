// What the controls screen keeps between frames: the row pointed at, whether a key or button is
// being captured for it, the line that says what the last change did, and whether the screen is
// fading back to the title. ControlsScene and its entry hook in controls_screen.cpp are the only
// code that changes it.
#pragma once

#include <cstdint>
#include <string>

struct ControlsScreen {
  int32_t cursor = 0;      // the row pointed at (the rows: controls_screen.cpp)
  bool capturing = false;  // the next key or button pressed is bound to the row's action
  std::string said;        // what the last change did ("SPACE NOW FIRES THE LASER")
  bool leaving = false;    // the second button was pressed: the background fades to the title's
};
