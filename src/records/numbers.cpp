// Numbers drawn from digit pictures: the seven-digit split shared by every screen, and the drawing
// with the head-up display's digits and separator (score, high score, power, frame rate).
#include "records/numbers.h"

#include "platform/platform.h"

namespace {
DigitArray digits{};  // shared by the whole program; a caller reads it before the next split
constexpr uint32_t kLargestShown = 9'999'999;
constexpr float kDigitAdvance = 17;  // the 20-pixel pictures overlap by 3
}  // namespace

const DigitArray& DecimalDigits(uint32_t value) {
  if (value > kLargestShown) value = kLargestShown;
  uint32_t power = 1'000'000;
  for (int k = 0; k < 7; ++k) {
    digits[k] = static_cast<int32_t>((value / power) % 10);
    power /= 10;
  }
  return digits;
}

void DrawNumber(const DigitPictures& pictures, uint32_t value, float x, float y,
                int16_t totalDigits, int16_t wholeDigits) {
  if (PixelWorkSkipped()) return;
  const DigitArray d = DecimalDigits(value);
  const int yi = static_cast<int>(y);
  // Seven digits exist; counts beyond them draw nothing further.
  auto digitAt = [&](int i) { return i >= 0 && i < 7 ? pictures.digits[d[i]] : -1; };
  for (int i = 0; i < wholeDigits; ++i) {
    if (i < 7) DrawImage(static_cast<int>(x + kDigitAdvance * i), yi, digitAt(i), 1);
  }
  DrawImage(static_cast<int>(x + kDigitAdvance * wholeDigits), yi, pictures.separator, 1);
  for (int i = wholeDigits; i < totalDigits; ++i) {
    if (i >= 0 && i < 7)
      DrawImage(static_cast<int>(x - 12 + kDigitAdvance * (i + 1)), yi, digitAt(i), 1);
  }
}
