// A small 16-bit mono WAV made in memory, for the sound tests of the platform backends.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace testwav {

inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

// `samples` samples of a 440 Hz tone at 22050 Hz.
inline std::vector<uint8_t> Wav(uint32_t samples) {
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
  Put32(b, 36 + samples * 2);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) b.push_back(uint8_t(c));
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, 1);
  Put32(b, 22050);
  Put32(b, 44100);
  Put16(b, 2);
  Put16(b, 16);
  for (char c : {'d', 'a', 't', 'a'}) b.push_back(uint8_t(c));
  Put32(b, samples * 2);
  for (uint32_t i = 0; i < samples; ++i) {
    Put16(b, uint16_t(int16_t(8000 * std::sin(i * 2 * 3.14159265 * 440 / 22050))));
  }
  return b;
}

}  // namespace testwav
