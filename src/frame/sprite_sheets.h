// Every picture of DATA that the game cuts into pieces, described once: the grids of equal cells
// and the rectangles cut from a sheet. The loaders cut by these tables, and the picture generator
// (tools/assetgen) draws each piece into the place the game cuts it from. Pure data: the generator
// includes this header and nothing else of the game.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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
// The keys over a watched replay: watched from the replays screen, watched from --replay.
constexpr SheetGrid kReplayWatchKeys{1, 2, 512, 24};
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

// ---- The pictures that name keys (menus, shell, the pause) --------------------------------------
// Each hint's words, with the keys it names as placeholders: {1}, {2} and {3} the keys of the
// first, second and third action button, {P} the pause key, {MOVE} the direction keys, {UD} and
// {LR} the up/down and left/right keys, {R}, {K} and {L} the keys of the replays screen, the
// controls screen and the level practice, {DEL} the key that deletes a replay, {LEAVE} and {TAKE}
// the keys of the second and first button themselves (what leaves and what takes over a watched
// replay, whatever the button assignment). The generator draws each picture from its words with
// today's keys; the game draws that picture while those keys act, and the words with the keys that
// act from the hint fonts below otherwise.
namespace hint {
constexpr const char* kPrompt = "PUSH {1} KEY";                                   // menu.bmp
// under.bmp
constexpr const char* kTitleHelp =
    "{MOVE}: MOVE     {1}: SELECT     {R}: REPLAYS     {K}: CONTROLS     ESC: QUIT";
constexpr const char* kBackToTitle = "{2}: BACK TO TITLE";                        // back_totitle.bmp
constexpr const char* kNameEntryHelp = "{MOVE}: CHOOSE   {1}: ENTER   {2}: DELETE";  // name_entry.bmp
constexpr const char* kResume = "{P}: RESUME";                                    // pause.bmp
constexpr const char* kGiveUp = "{2}: GIVE UP";
constexpr const char* kQuit = "ESC: QUIT";
// replays_keys.bmp
constexpr const char* kReplaysHelp =
    "{UD}: CHOOSE     {LR}: PAGE     {1}: WATCH     {2}: BACK TO TITLE";
// The same bar with the key that deletes the replay chosen, drawn from the fonts over the
// picture's empty band (the picture stands in only before the fonts are cut).
constexpr const char* kReplaysDeleteHelp =
    "{UD}: CHOOSE   {LR}: PAGE   {1}: WATCH   {DEL}: DELETE   {2}: BACK";
// And with a score board in zandrelle.ini, its key too (no picture: always the fonts; the words
// two spaces apart to fit the bar).
constexpr const char* kReplaysHelpWithBoard =
    "{UD}: CHOOSE  {LR}: PAGE  {1}: WATCH  {3}: SEND  {DEL}: DELETE  {2}: BACK";
// replay_watch_keys.bmp: a replay watched from the list, and from the command line.
constexpr const char* kWatchFromList =
    "TAB: 4X   {P}: PAUSE   {LR}: 10 S BACK/ON   {LEAVE}: LIST   ESC: QUIT";
constexpr const char* kWatchFromFile =
    "TAB: 4X   {P}: PAUSE   {LR}: 10 S BACK/ON   {LEAVE}: TITLE   ESC: QUIT";
// The same where the watcher may take the replay over (no picture: always the fonts).
constexpr const char* kWatchFromListTakeOver =
    "TAB: 4X  {P}: PAUSE  {LR}: 10 S  {TAKE}: TAKE OVER  {LEAVE}: LIST";
constexpr const char* kWatchFromFileTakeOver =
    "TAB: 4X  {P}: PAUSE  {LR}: 10 S  {TAKE}: TAKE OVER  {LEAVE}: TITLE";
// The controls screen's help bar (no picture: always the fonts).
constexpr const char* kControlsHelp =
    "{UD}: CHOOSE     {1}: CHANGE     {LR}: OPTION     {2}: BACK TO TITLE";
// The title's help bar where practice is offered, and the pause of a practice game under its
// other lines (no pictures: always the fonts).
constexpr const char* kTitleHelpWithPractice =
    "{MOVE}: MOVE   {1}: SELECT   {R}: REPLAYS   {K}: CONTROLS   {L}: PRACTICE   ESC: QUIT";
constexpr const char* kRestart = "{3}: RESTART";
// The pause over a watched replay, in the give-up line's place (no picture: always the fonts).
constexpr const char* kLeaveToList = "{LEAVE}: BACK TO LIST";
constexpr const char* kLeaveToTitle = "{LEAVE}: BACK TO TITLE";

// The names a hint's placeholders stand for.
struct KeyNames {
  std::string button1 = "Z", button2 = "X", button3 = "C", pause = "P", move = "ARROWS";
  std::string upDown = "UP/DOWN", leftRight = "LEFT/RIGHT", leave = "X";
  std::string replays = "R", controls = "K", deleting = "DEL", practice = "L", takeOver = "Z";
};

// The words with the names in place of the placeholders. Drawn every frame a hint shows: the text
// between placeholders goes across whole, and the names are looked up at each brace only.
inline std::string Expand(std::string_view words, const KeyNames& names) {
  const std::pair<std::string_view, const std::string*> holders[] = {
      {"{1}", &names.button1},   {"{2}", &names.button2}, {"{3}", &names.button3},
      {"{P}", &names.pause},
      {"{MOVE}", &names.move},   {"{UD}", &names.upDown}, {"{LR}", &names.leftRight},
      {"{LEAVE}", &names.leave}, {"{R}", &names.replays}, {"{K}", &names.controls},
      {"{DEL}", &names.deleting}, {"{L}", &names.practice}, {"{TAKE}", &names.takeOver}};
  std::string out;
  for (size_t i = 0; i < words.size();) {
    const size_t brace = std::min(words.find('{', i), words.size());
    out.append(words.substr(i, brace - i));
    i = brace;
    if (i == words.size()) break;
    bool replaced = false;
    for (const auto& [holder, name] : holders) {
      if (words.substr(i, holder.size()) == holder) {
        out += *name;
        i += holder.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += words[i++];
  }
  return out;
}
}  // namespace hint

// hint_font.bmp: three fonts of the 64 characters from the space to the underscore (capitals,
// digits and signs), 16 to a row, each twice: first whole (shadow, outline and fill), then the
// fill alone, which a line of text draws over all its whole glyphs so that no outline covers a
// neighbour's fill. A glyph's advance box starts `pad` pixels into its cell, and its capitals sit
// where the house style puts them in a box of the cell's height. Below the fonts, an empty help bar.
struct HintFontSheet {
  int top;                      // first row of the font in the sheet
  int cellWidth, cellHeight;
  int pad;                      // cell column where the advance box begins
  float size;                   // pixel size of the face
  std::array<uint8_t, 64> advance;  // pixels from one character to the next
  constexpr int Cells() const { return 64; }
  constexpr SheetRect Glyph(int layer, int index) const {
    return {cellWidth * (index % 16), top + cellHeight * (4 * layer + index / 16), cellWidth,
            cellHeight};
  }
};
constexpr char kHintFirstChar = ' ';
// clang-format off
// The bottom help bars: 13 pixels, light capitals.
constexpr HintFontSheet kHintBarFont{0, 24, 24, 4, 13.0f, {
    5, 6, 7, 11, 9, 13, 11, 4, 6, 6, 7, 11, 5, 5, 5, 5, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 5, 5, 11, 11,
    11, 8, 13, 10, 10, 10, 11, 9, 9, 11, 11, 5, 5, 10, 8, 13, 11, 11, 10, 11, 10, 9, 9, 11, 10, 14,
    10, 9, 9, 6, 5, 6, 11, 7}};
// The name entry's help line: 14 pixels, light capitals.
constexpr HintFontSheet kHintLabelFont{192, 24, 24, 4, 14.0f, {
    5, 6, 7, 12, 10, 14, 12, 4, 6, 6, 7, 12, 5, 6, 5, 5, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 6,
    6, 12, 12, 12, 8, 14, 11, 11, 10, 12, 10, 10, 11, 12, 5, 5, 11, 9, 14, 12, 12, 10, 12, 11, 10,
    10, 11, 11, 15, 11, 10, 10, 6, 5, 6, 12, 7}};
// The title's prompt and the pause: 24 pixels, gold capitals.
constexpr HintFontSheet kHintPromptFont{384, 40, 32, 4, 24.0f, {
    8, 11, 13, 20, 17, 24, 21, 7, 11, 11, 13, 20, 9, 10, 9, 9, 17, 17, 17, 17, 17, 17, 17, 17, 17,
    17, 10, 10, 20, 20, 20, 14, 24, 19, 18, 18, 20, 16, 16, 20, 20, 9, 9, 19, 15, 24, 20, 20, 18,
    20, 18, 17, 16, 19, 19, 26, 19, 17, 17, 11, 9, 11, 20, 12}};
// clang-format on
constexpr SheetRect kHintBarBand{0, 640, 640, 24};
constexpr int kHintSheetWidth = 640, kHintSheetHeight = 664;

// pause.bmp: the word, and below it the three lines of keys, each 384 x 32.
constexpr SheetRect kPauseWord{0, 0, 448, 128};
constexpr std::array<SheetRect, 3> kPauseLines = SheetStrip<3>(32, 128, 0, 32, 384, 32);

}  // namespace sheet
