// The game's source of chance: xoshiro256** seeded through splitmix64 from a 32-bit seed, with an
// unbiased reduction to 0..n, so one seed gives one sequence on every machine and compiler.
// RandomUpTo and SeedRandom in platform.h use one program-wide instance.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

class RandomSource {
 public:
  explicit RandomSource(uint32_t seed = 1) { Seed(seed); }

  void Seed(uint32_t seed);
  // The next raw 64-bit output.
  uint64_t Next();
  // Uniform over 0..n inclusive; 0 for n <= 0.
  int UpTo(int n);
  // The whole state, and a state to go on from (an all-zero state, which the generator could
  // never leave, is taken as seed 0's).
  std::array<uint64_t, 4> State() const { return state_; }
  void Restore(const std::array<uint64_t, 4>& state);

 private:
  std::array<uint64_t, 4> state_{};  // never all zero
};

}  // namespace platform
