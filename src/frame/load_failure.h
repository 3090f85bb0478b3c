// The integer a failed start-up load throws; Run catches it around loading and reports it once.
#pragma once

namespace LoadFailure {
constexpr int kPlayer = -1;   // player ship pictures
constexpr int kEnemies = -2;  // enemy pictures
constexpr int kEffects = -3;  // effect and item pictures
constexpr int kShell = -4;    // the shell's pictures
constexpr int kSounds = -5;   // sounds
}  // namespace LoadFailure
