// The slowing of effects and launched items, shared by both halves of the effect manager: every
// update each velocity component takes one whole-pixel step toward rest.
#pragma once

#include <cstdint>

// A positive value loses 1, a negative one gains 1, zero stays.
inline int16_t StepTowardZero(int16_t v) {
  if (v > 0) return static_cast<int16_t>(v - 1);
  if (v < 0) return static_cast<int16_t>(v + 1);
  return 0;
}
