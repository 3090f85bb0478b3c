// What the board can tell from a replay's bytes before playing it: damaged, a format this game
// cannot read, a test run, a practice game, too long. A replay recorded by another version of the
// game is played all the same: when the game reproduces it, its score is the game's own; when not,
// it is refused as another version rather than as a desync. Only the game itself, re-simulated, can say what it
// scored; the score the file claims is never taken.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "board_store.h"

namespace board {

struct ReplayLimits {
  std::string gameVersion;                      // the version the board's runner plays
  uint64_t maxPlayMillis = 4 * 3600 * 1000ull;  // the recorded clock, first frame to last
  uint32_t maxFrames = 4 * 3600 * 240;          // frames, whatever the display's rate
};

// What the file says of itself (for messages only: never for the board).
struct ReplayClaims {
  uint32_t score = 0, frames = 0;
  uint64_t playMillis = 0;
  std::string gameVersion;  // of the game that recorded it
};

// A refusal when the file cannot be ranked as it stands; nothing when it is to be played.
std::optional<Outcome> CheckReplay(std::span<const uint8_t> bytes, const ReplayLimits& limits,
                                   ReplayClaims* claims = nullptr);

}  // namespace board
