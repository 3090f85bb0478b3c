// Seeded chance and value noise: splitmix64 for draws, an integer hash on the lattice, quintic
// smoothing between lattice points, fractal sums with a fixed rotation between octaves.
#include "noise.h"

#include <cmath>

// The state only advances by an odd constant, so it passes through all 2^64 values before
// repeating, and any seed works, zero included.
uint64_t Rng::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps 24 bits, which a float holds exactly, so the result cannot round up to 1.
float Rng::Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }

float Hash01(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
               seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

namespace {
// Slope and curvature are zero at 0 and 1, so neighbouring cells join without visible creases.
float Smooth(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
}  // namespace

float ValueNoise(float x, float y, uint32_t seed) {
  // Floor rather than truncation keeps negative coordinates continuous: -0.25 lies in cell -1 at
  // fraction 0.75.
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = Smooth(x - fx), ty = Smooth(y - fy);
  const float a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
  const float c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
  const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

float Fbm(float x, float y, uint32_t seed, int octaves, float lacunarity, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * ValueNoise(x, y, seed + 101u * static_cast<uint32_t>(i));
    norm += amp;
    // Rotate between octaves so the lattice does not show.
    const float nx = 0.8f * x - 0.6f * y, ny = 0.6f * x + 0.8f * y;
    // The rotation preserves length (0.64 + 0.36 = 1), so only lacunarity changes the scale; the
    // shift keeps the octaves from sharing a fixed point at the origin.
    x = nx * lacunarity + 17.3f;
    y = ny * lacunarity - 9.1f;
    amp *= gain;
  }
  // Dividing by the summed amplitudes (1.75 for three octaves at gain 0.5) keeps the range;
  // octaves must be at least 1.
  return sum / norm;
}

float Ridged(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    // Folds the noise so that 0.5 becomes the crest: 0.5 gives 1, while 0.75 gives 0.5, squared to
    // 0.25 below, which narrows the ridge.
    const float n = 1.0f - std::fabs(2.0f * ValueNoise(x, y, seed + 37u * static_cast<uint32_t>(i)) - 1.0f);
    sum += amp * n * n;
    norm += amp;
    const float nx = 0.8f * x - 0.6f * y, ny = 0.6f * x + 0.8f * y;
    x = nx * 2.0f + 5.7f;
    y = ny * 2.0f + 3.3f;
    amp *= 0.5f;
  }
  return sum / norm;
}
