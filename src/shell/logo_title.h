// What the logo and the title screen keep between frames: their pictures, the logo's fade, the
// prompt's blink and the title menu. LogoScene, TitleScene and their entry hooks in
// logo_title.cpp are the only code that changes them.
#pragma once

#include <array>
#include <cstdint>

struct LogoScreen {
  int32_t image = -1;
  int16_t alpha = 0;    // the logo's opacity: climbs by 3 to 360, then falls to -120
  bool rising = false;  // alpha climbs this frame
};

struct TitleScreen {
  int32_t titleImage = -1;  // the game's name
  int32_t underImage = -1;  // the line along the bottom edge
  int32_t menuImage = -1;   // the sheet the menu's pieces are cut from
  // The prompt, the heading, the three entries below the first, the left and right cursor marks.
  std::array<int32_t, 7> menuParts{};
  // 1-3 an entry chosen and fading out, 4 the prompt, 5 the menu, 6 R and 7 K pressed and fading
  // out, 8 the level choice of practice (L).
  int16_t state = 4;
  int16_t cursor = 0;          // the menu entry pointed at, 0-3
  int16_t promptAlpha = 0;     // the prompt's opacity, 0 to 292 and back
  bool promptRising = false;   // promptAlpha climbs this frame
  bool replaysKeyHeld = true;  // R was held in the frame before (R acts where it goes down)
  bool controlsKeyHeld = true;  // K was held in the frame before (the same for K)
};
