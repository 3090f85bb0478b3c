// Hints that name keys ("PUSH Z KEY", "X: BACK TO TITLE", the pause's keys): while the keys that
// act are today's, the picture the generator drew from the hint's words is drawn, call for call as
// ever; once a button assignment or zandrelle.ini makes other keys act, the same words are drawn
// with those keys' names, from the hint fonts the generator makes in the pictures' own style.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "frame/sprite_sheets.h"

enum class HintFont { kBar, kLabel, kPrompt };
enum class HintAlign { kLeft, kCenter, kRight };

// Where a hint's words sit when they are drawn from a font: a box on the screen (the picture's box
// as the generator filled it), how the line lies in it and how far from its edge, and whether the
// help bar's empty band goes under them (drawn at the picture's own place).
struct HintPlace {
  int x, y, width, height;
  HintAlign align;
  int margin;
  HintFont font;
  bool band;
};

// Cuts the fonts and the empty band from hint_font.bmp, loaded with the shell's pictures. Until
// then every hint draws its picture.
void CutHintFonts(int32_t sheetImage);

// The name the fonts write for what acts on a pad bit or the pause (kPauseKeyBinding) now: the
// first key bound to it, in capitals, or its controller button when a controller was used last
// (the d-pad's by their direction); nothing when it has no name they can write.
std::optional<std::string> ActingName(int binding);

// The names of the keys that act now: the first key bound to the pad bit of each action button
// and to the pause, and the direction keys (ARROWS while the arrow keys lead each direction's
// bindings). Nothing when some key has no name the fonts can write.
std::optional<sheet::hint::KeyNames> ActingKeyNames();

// The words as they read with the keys that act now.
std::string ActingHint(const char* words);

// Draws the hint: `picture` at (x, y) when its words read the same with the keys that act now as
// with today's, else the words with the acting keys at `place`, in the blend already set.
void DrawKeyHint(int32_t picture, int x, int y, const char* words, const HintPlace& place);

// The fonts have been cut: DrawHintText draws.
bool HintFontsCut();
// Draws text (capitals, digits and signs; anything else is left out) from the hint fonts at
// `place`, over the band drawn at (x, y) when the place has one: hints with no picture of their
// own.
void DrawHintText(const std::string& text, int x, int y, const HintPlace& place);
// The character a glyph of the fonts (drawn whole) stands for; 0 for any other picture. Lets a
// test read back the words drawn.
char HintGlyphCharacter(int32_t handle);

// Where the game's hints stand: the title's help bar and prompt, the ranking's and configuration's
// way back, the name entry's help line.
constexpr HintPlace kTitleHelpPlace{8, 456, 624, 24, HintAlign::kCenter, 1, HintFont::kBar, true};
constexpr HintPlace kBackToTitlePlace{8, 456, 624, 24, HintAlign::kRight, 1, HintFont::kBar, true};
constexpr HintPlace kPromptPlace{224, 335, 192, 32, HintAlign::kCenter, 4, HintFont::kPrompt, false};
constexpr HintPlace kNameEntryHelpPlace{80, 126, 408, 24, HintAlign::kLeft, 2, HintFont::kLabel,
                                        false};
