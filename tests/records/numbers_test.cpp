// Numbers from digit pictures: the seven-digit split and where DrawNumber puts each picture.
#include "records/numbers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/menu_fixture.h"

namespace {

TEST(DecimalDigits, SevenDigitsMostSignificantFirst) {
  struct Case {
    uint32_t value;
    DigitArray digits;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0}},
      {999, {0, 0, 0, 0, 9, 9, 9}},
      {1000, {0, 0, 0, 1, 0, 0, 0}},
      {9999, {0, 0, 0, 9, 9, 9, 9}},
      {10000, {0, 0, 1, 0, 0, 0, 0}},
      {1000000, {1, 0, 0, 0, 0, 0, 0}},
      {9999999, {9, 9, 9, 9, 9, 9, 9}},
      // Seven digits cannot show more: the largest they can, never a stale array.
      {12345678, {9, 9, 9, 9, 9, 9, 9}},
      {4294967295u, {9, 9, 9, 9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    DecimalDigits(4321);  // leave something else behind first
    EXPECT_EQ(DecimalDigits(c.value), c.digits) << c.value;
  }
}

TEST(DrawNumber, PositionsOfDigitsAndSeparator) {
  struct Case {
    uint32_t value;
    float x;
    int16_t total, whole;
    std::vector<std::pair<int, int>> drawn;  // (x, digit or -1 for the separator), in order
  };
  const Case cases[] = {
      {0, 0, 7, 7, {{0, 0}, {17, 0}, {34, 0}, {51, 0}, {68, 0}, {85, 0}, {102, 0}, {119, -1}}},
      // Power 3000 as power x 1000: 3, 0, 0, separator, 0.
      {3000000, 522, 4, 3, {{522, 3}, {539, 0}, {556, 0}, {573, -1}, {578, 0}}},
      {1000, 522, 4, 3, {{522, 0}, {539, 0}, {556, 0}, {573, -1}, {578, 1}}},
      // 61.02 frames a second: 6, 1, separator, 0.
      {6101694, 57, 3, 2, {{57, 6}, {74, 1}, {91, -1}, {96, 0}}},
      // No whole digits: the separator first, the digits from x + 5.
      {1234567, 10, 2, 0, {{10, -1}, {15, 1}, {32, 2}}},
  };
  for (const Case& c : cases) {
    MenuFixture f;
    f.game->hud.numbers.separator = 99;
    DrawNumber(f.game->hud.numbers, c.value, c.x, 3.7f, c.total, c.whole);
    const auto draws = f.session.Calls("DrawImage");
    ASSERT_EQ(draws.size(), c.drawn.size()) << c.value;
    for (size_t i = 0; i < draws.size(); ++i) {
      EXPECT_EQ(draws[i].args[0], c.drawn[i].first) << c.value << " picture " << i;
      EXPECT_EQ(draws[i].args[1], 3) << "y truncated";
      const int expected = c.drawn[i].second < 0 ? 99 : kHudDigitBase + c.drawn[i].second;
      EXPECT_EQ(draws[i].handle, expected) << c.value << " picture " << i;
    }
  }
}

}  // namespace
