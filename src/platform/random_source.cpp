// xoshiro256** (Blackman and Vigna) with rejection sampling: a draw outside the largest multiple of
// the range is thrown away, so every value of 0..n is exactly as likely.
#include "platform/random_source.h"

namespace platform {
namespace {
uint64_t RotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void RandomSource::Seed(uint32_t seed) {
  uint64_t x = seed;
  for (auto& word : state_) word = SplitMix(x);
}

void RandomSource::Restore(const std::array<uint64_t, 4>& state) {
  if (state == std::array<uint64_t, 4>{}) {
    Seed(0);
    return;
  }
  state_ = state;
}

uint64_t RandomSource::Next() {
  const uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotateLeft(state_[3], 45);
  return result;
}

int RandomSource::UpTo(int n) {
  if (n <= 0) return 0;
  const uint64_t range = static_cast<uint64_t>(n) + 1;
  // Largest multiple of range that fits in 2^64; draws at or above it would favour small values.
  const uint64_t limit = UINT64_MAX - (UINT64_MAX % range + 1) % range;
  uint64_t draw = Next();
  while (draw > limit) draw = Next();
  return static_cast<int>(draw % range);
}

}  // namespace platform
