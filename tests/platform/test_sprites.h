// Test sprites and looks for the renderer's comparisons of two ways of drawing the same thing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// A sprite of straight ARGB pixels: a lumpy blob of varied alpha (or key colour) inside a
// transparent border, with a few rows left wholly transparent and a stray pixel here and there.
inline std::vector<uint32_t> Sprite(int width, int height, uint32_t seed) {
  std::vector<uint32_t> argb(size_t(width) * height, 0);
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int y = 0; y < height; ++y) {
    if (next() % 7 == 0) continue;  // an empty row
    const int first = int(next() % uint32_t(width));
    const int end = first + int(next() % uint32_t(width - first + 1));
    for (int x = first; x < end; ++x) {
      const uint32_t colour = next() & 0xFFFFFFu;
      const uint32_t alpha = next() % 3 == 0 ? 0u : (next() % 2 ? 255u : next() & 255u);
      argb[size_t(y) * width + x] = alpha << 24 | colour;
    }
    if (next() % 5 == 0) argb[size_t(y) * width + next() % uint32_t(width)] = 0x80FFFFFFu;
  }
  return argb;
}

// A blend mode with its parameter and a tint (r, g, b).
struct Look {
  int mode, param, r, g, b;
};

// Every blend mode, opaque and translucent, plain and tinted.
inline constexpr Look kLooks[] = {
    {0, 0, 255, 255, 255},   {1, 255, 255, 255, 255}, {1, 128, 255, 255, 255},
    {1, 200, 90, 200, 30},   {2, 255, 255, 255, 255}, {2, 100, 255, 128, 0},
    {3, 255, 255, 255, 255}, {3, 77, 10, 250, 128},   {0, 0, 128, 64, 255},
};

}  // namespace platform
