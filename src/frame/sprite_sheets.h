// Every picture of DATA that the game cuts into pieces, described once: the grids of equal cells
// and the rectangles cut from a sheet. The loaders cut by these tables, and the picture generator
// (tools/assetgen) draws each piece into the place the game cuts it from. Pure data: the generator
// includes this header and nothing else of the game.
#pragma once

#include <array>
#include <cstddef>

struct SheetRect {
  int x, y, width, height;
};

// Equal cells, row by row from the top-left.
struct SheetGrid {
  int columns, rows, cellWidth, cellHeight;
  constexpr int Cells() const { return columns * rows; }
};

// N rectangles of one size in a line from (x, y), each step (dx, dy) from the one before.
template <size_t N>
constexpr std::array<SheetRect, N> SheetStrip(int x, int y, int dx, int dy, int width, int height) {
  std::array<SheetRect, N> rects{};
  for (size_t i = 0; i < N; ++i) {
    const int k = static_cast<int>(i);
    rects[i] = {x + dx * k, y + dy * k, width, height};
  }
  return rects;
}

namespace sheet {

// ---- The player (player/) ----------------------------------------------------------------------
// player.bmp: the ship's three frames, then its protection's three.
constexpr SheetGrid kPlayer{3, 2, 48, 32};
// power_up.bmp: the three level-up banners, then the bomb and extra-ship pick-up labels.
constexpr SheetGrid kPowerUpBanners{1, 3, 180, 20};
constexpr SheetRect kBombLabel{20, 60, 60, 20};
constexpr SheetRect kShipLabel{80, 60, 60, 20};
// ripple.bmp: the ripple's six widths side by side.
constexpr std::array<SheetRect, 6> kRipple{{{0, 0, 16, 12},
                                            {16, 0, 24, 12},
                                            {40, 0, 40, 12},
                                            {80, 0, 56, 12},
                                            {136, 0, 88, 12},
                                            {224, 0, 128, 12}}};
// mad_ray.bmp: the muzzle, the beam, and a wider beam that is cut but never drawn.
constexpr std::array<SheetRect, 3> kMadRay{
    {{0, 0, 128, 160}, {128, 0, 192, 160}, {128, 0, 240, 160}}};
// horming_laser.bmp: the homing ribbon's forty cells, head first.
constexpr SheetGrid kHomingRibbon{40, 1, 12, 12};

// ---- The enemies (enemies/) --------------------------------------------------------------------
// enemy01.bmp: the boss, the first enemy, and the three frames of the boss's aimed shot.
constexpr SheetRect kBoss{0, 0, 128, 96};
constexpr SheetRect kFirstEnemy{0, 96, 32, 32};
constexpr std::array<SheetRect, 3> kAimedShot = SheetStrip<3>(32, 96, 32, 0, 32, 32);
// weak01.bmp: two frames for each of the other four enemies.
constexpr SheetGrid kWeakEnemies{8, 1, 32, 32};
// firering.bmp: the ring shot's two frames.
constexpr SheetGrid kFireRing{2, 1, 192, 192};
// lightbullets.bmp: eight frames of the large bullet above, eight of the small one below.
constexpr std::array<SheetRect, 8> kLargeBullet = SheetStrip<8>(0, 0, 24, 0, 24, 24);
constexpr std::array<SheetRect, 8> kSmallBullet = SheetStrip<8>(0, 24, 16, 0, 16, 16);

// ---- Effects and items (effects/) --------------------------------------------------------------
// The explosion and blast sheets, by effect kind (effect_manager.h): 4 x 4 cells, the laser
// sparks a row of twelve.
constexpr std::array<SheetGrid, 9> kEffects{{
    {4, 4, 48, 48},    // 0 small explosion, explosion[S].bmp
    {4, 4, 192, 192},  // 1 ship explosion, player_explode.bmp
    {4, 4, 288, 288},  // 2 boss explosion, boss_explode.bmp
    {4, 4, 80, 80},    // 3 debris burst, collap_explode.bmp
    {4, 4, 256, 256},  // 4 blue blast, blue_explode.bmp
    {4, 4, 64, 64},    // 5 large explosion, explosion[L].bmp
    {4, 4, 160, 160},  // 6 bomb blast, bomb.bmp
    {4, 4, 80, 80},    // 7 scatter burst, collap_explode.bmp again
    {12, 1, 48, 48},   // 8 laser sparks, laser_sparks.bmp
}};
// items.bmp, lower part: the items by type (effect_manager.h).
constexpr std::array<SheetRect, 8> kItems{{{0, 96, 48, 48},
                                           {48, 96, 48, 48},
                                           {96, 96, 24, 24},
                                           {120, 96, 24, 24},
                                           {144, 96, 24, 24},
                                           {168, 96, 24, 24},
                                           {192, 96, 24, 24},
                                           {216, 96, 32, 32}}};
// item_effect[bomb].bmp, item_effect[1up].bmp: the auras of the bomb and extra-ship items.
constexpr SheetGrid kItemAura{4, 4, 80, 80};

// ---- The head-up display (player/hud), from items.bmp, upper part ------------------------------
// Captions: score, high score, power, hyper, frame rate, and a level caption never shown.
constexpr std::array<SheetRect, 6> kHudLabels{{{0, 0, 100, 20},
                                               {100, 0, 80, 20},
                                               {0, 20, 100, 20},
                                               {100, 20, 80, 20},
                                               {180, 0, 60, 20},
                                               {60, 60, 100, 20}}};
constexpr SheetRect kHudGaugeSegment{180, 20, 4, 20};
constexpr std::array<SheetRect, 10> kHudDigits = SheetStrip<10>(0, 40, 20, 0, 20, 20);
constexpr SheetRect kHudSeparator{200, 40, 20, 20};
constexpr SheetRect kHudShipIcon{0, 72, 24, 16};
constexpr SheetRect kHudBombIcon{24, 72, 24, 16};

// ---- The shell's screens (shell/, menus/) ------------------------------------------------------
// menu.bmp: the prompt, the heading "game start", the three entries below it, and the left and
// right cursor marks.
constexpr std::array<SheetRect, 7> kMenuParts{{{0, 0, 192, 32},
                                               {0, 32, 192, 32},
                                               {32, 64, 128, 32},
                                               {32, 96, 128, 32},
                                               {32, 128, 128, 32},
                                               {0, 64, 32, 32},
                                               {160, 64, 32, 32}}};
// name_entry.bmp: the heading, the score and grade captions, the keys' help line.
constexpr std::array<SheetRect, 4> kNameEntryParts{
    {{0, 0, 576, 48}, {0, 48, 216, 24}, {216, 48, 216, 24}, {0, 72, 408, 24}}};
// level_up.bmp, page.bmp, ranking_graph.bmp: the level-up banner's two blinking cells, the
// ranking's arrows up and down, its four column headings.
constexpr SheetGrid kLevelUp{1, 2, 128, 32};
constexpr SheetGrid kPageArrows{1, 2, 48, 24};
constexpr SheetGrid kColumnHeads{2, 2, 48, 16};

// ranking_font.bmp: the keyboard's 104 keys (the name glyphs 0-103) in a 13 x 8 grid, the rank
// labels 1ST-10TH and 11TH-20TH in two columns, the grades in three rows (the last one twice as
// wide), the keyboard itself and its two turning cursor marks.
constexpr SheetGrid kKeyboardKeys{13, 8, 32, 32};
constexpr std::array<SheetRect, 10> kRankLabels1 = SheetStrip<10>(416, 0, 0, 32, 64, 32);
constexpr std::array<SheetRect, 10> kRankLabels2 = SheetStrip<10>(480, 0, 0, 32, 64, 32);
constexpr std::array<SheetRect, 5> kGrades1 = SheetStrip<5>(0, 256, 80, 0, 80, 32);
constexpr std::array<SheetRect, 5> kGrades2 = SheetStrip<5>(0, 288, 80, 0, 80, 32);
constexpr std::array<SheetRect, 4> kGrades3 = SheetStrip<4>(0, 320, 80, 0, 80, 32);
constexpr SheetRect kHighestGrade{320, 320, 128, 32};
constexpr SheetRect kKeyboard{0, 0, 416, 256};
constexpr SheetRect kKeyCursorA{448, 320, 32, 32};
constexpr SheetRect kKeyCursorB{480, 320, 32, 32};

// config_font.bmp: the configuration screen's 54 glyphs in the order the screen numbers them:
// the eight captions, the window modes, on and off, the per-cent sign, the numbers 0-10, 15-50
// and 55-100, the five music titles, the three button captions and the button names Z, X, C.
constexpr std::array<SheetRect, 54> kConfigGlyphs = [] {
  std::array<SheetRect, 54> g{};
  for (int j = 0; j < 8; ++j) g[j] = {0, 32 * j, 144, 32};
  g[8] = {144, 0, 96, 32};
  g[9] = {240, 0, 96, 32};
  g[10] = {336, 0, 128, 32};
  g[11] = {144, 96, 48, 32};
  g[12] = {192, 96, 48, 32};
  g[13] = {480, 128, 32, 32};
  for (int j = 0; j <= 10; ++j) g[14 + j] = {144 + 32 * j, 32, 32, 32};
  for (int j = 0; j <= 7; ++j) g[25 + j] = {144 + 32 * j, 64, 32, 32};
  for (int j = 0; j <= 8; ++j) g[33 + j] = {144 + 32 * j, 128, 32, 32};
  g[42] = {432, 128, 48, 32};
  g[43] = {144, 160, 208, 32};
  g[44] = {144, 192, 352, 32};
  g[45] = {352, 160, 272, 32};
  g[46] = {144, 224, 336, 32};
  g[47] = {144, 256, 320, 32};
  g[48] = {464, 0, 160, 32};
  g[49] = {464, 64, 160, 32};
  g[50] = {464, 96, 160, 32};
  g[51] = {240, 96, 64, 32};
  g[52] = {304, 96, 64, 32};
  g[53] = {368, 96, 64, 32};
  return g;
}();

}  // namespace sheet
