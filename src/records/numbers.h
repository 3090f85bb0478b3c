// Numbers drawn from digit pictures: the split into seven decimal digits that every screen uses,
// and the drawing with a set of digit pictures (the head-up display's).
#pragma once

#include <array>
#include <cstdint>

using DigitArray = std::array<int32_t, 7>;  // most significant first; index 6 is the units digit

// The seven digits of value, padded with leading zeros. Seven digits cannot show 10,000,000 or
// more: such values show as 9,999,999.
const DigitArray& DecimalDigits(uint32_t value);

// The pictures of the ten digits and of the separator between whole and fractional digits.
struct DigitPictures {
  std::array<int32_t, 10> digits{};
  int32_t separator = -1;
};

// A number from digit pictures: wholeDigits digits, the separator, then the digits up to
// totalDigits; always the most significant of seven.
void DrawNumber(const DigitPictures& pictures, uint32_t value, float x, float y,
                int16_t totalDigits, int16_t wholeDigits);
