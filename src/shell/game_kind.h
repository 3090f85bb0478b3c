// Which kind of game is in play: a game of the player's own, or a practice of either kind. The
// shell reads it where a game may enter the ranking; the replays record it in each file they
// write (replays/replay_file.h) and set it from the replay they play.
#pragma once

#include <cstdint>

// Only kGame may enter the ranking: practice is kept apart. The numbers are the replay file's
// (byte 102 of a version 2 file).
enum class ReplayKind : uint8_t {
  kGame = 0,           // from the title, at level 1 (or the runner's --level)
  kLevelPractice = 1,  // started at a level chosen among those reached
  kTakeOver = 2,       // a replay watched up to takeOverFrame, then played on by the player
};
