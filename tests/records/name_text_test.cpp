// A name from the name entry as the text the score board gets: the keyboard's characters code by
// code (as the generator draws them), blanks inside kept as spaces, blanks around left out.
#include "records/name_text.h"

#include <gtest/gtest.h>

namespace {

TEST(NameText, TheKeyboardsCharactersAsText) {
  struct Case {
    std::array<int16_t, kNameLength> glyphs;
    const char* text;
  };
  const Case cases[] = {
      {{0, 1, 2, 64, 64, 64, 64, 64}, "ABC"},
      {{64, 64, 25, 26, 51, 64, 64, 64}, "Zaz"},
      {{52, 61, 62, 63, 65, 85, 87, 101}, "09.-!\"_\u2022"},
      {{0, 64, 64, 1, 64, 64, 64, 64}, "A  B"},
      {{64, 64, 64, 64, 64, 64, 64, 64}, ""},
      // Codes no key writes (a damaged ranking, the keys delete and end) are left out.
      {{-1, 0, 102, 103, 200, 1, 64, 64}, "AB"},
  };
  for (const Case& c : cases) EXPECT_EQ(NameText(c.glyphs), c.text);
}

}  // namespace
