// Numbers drawn from digit pictures: the split into seven decimal digits that every screen uses.
// (ShootGame::DrawNumber draws them with the head-up display's digits.)
#pragma once

#include <array>
#include <cstdint>

using DigitArray = std::array<int32_t, 7>;  // most significant first; index 6 is the units digit

// The seven digits of value, padded with leading zeros. Seven digits cannot show 10,000,000 or
// more: such values show as 9,999,999.
const DigitArray& DecimalDigits(uint32_t value);
