// Seeded chance and noise of our own for the picture generator: a small generator for random
// draws, and smooth value noise with fractal sums for clouds, fire and nebulae. Nothing depends on
// the clock or the machine, so every run makes the same pictures.
#pragma once

#include <cstdint>

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // Uniform in [0, 1).
  float Unit();
  // Uniform in [lo, hi).
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
  // Uniform integer 0..n-1.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

// Smooth value noise in [0, 1] on an integer lattice, one field per seed.
float ValueNoise(float x, float y, uint32_t seed);
// Fractal sum of octaves of value noise, normalised to about [0, 1].
float Fbm(float x, float y, uint32_t seed, int octaves, float lacunarity = 2.0f, float gain = 0.5f);
// Ridged variant: sharp bright creases, for turbulent fire and gas.
float Ridged(float x, float y, uint32_t seed, int octaves);
// Hash of two integers and a seed to [0, 1).
float Hash01(int x, int y, uint32_t seed);
