// A name as the name entry spells it (glyph codes of the ranking font's keyboard) written out as
// text, for what leaves the game with it: the score board's name field.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "records/save_file.h"

// The name's characters in UTF-8: letters, digits and signs as the keyboard shows them, a blank
// inside the name as a space, blanks at either end and codes without a character left out.
std::string NameText(const std::array<int16_t, kNameLength>& glyphs);
