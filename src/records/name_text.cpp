// The keyboard's characters, code by code, as the generator draws them on ranking_font.bmp.
#include "records/name_text.h"

#include <cstddef>

namespace {

// Codes 0-101; 64 is the blank. 102 (delete) and 103 (end) are keys, not characters.
constexpr std::array<const char*, 102> kGlyphText = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q",
    "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "a", "b", "c", "d", "e", "f", "g", "h",
    "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y",
    "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", " ", "!", "?", "&",
    "#", "$", "%", "*", "+", "/", ":", ";", "<", "=", ">", "@", "(", ")", "[", "]", "'",
    "\"", ",", "_", "^", "~", "|", "\\", "{", "}", "\u2605", "\u2665", "\u266A", "\u2666",
    "\u2660", "\u2663", "\u263A", "\u2022"};
static_assert(kGlyphText[kBlankGlyph][0] == ' ');

}  // namespace

std::string NameText(const std::array<int16_t, kNameLength>& glyphs) {
  std::string text;
  for (const int16_t code : glyphs) {
    if (code >= 0 && static_cast<size_t>(code) < kGlyphText.size()) text += kGlyphText[size_t(code)];
  }
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
