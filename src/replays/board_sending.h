// Sending a replay from the replays screen to the score board named in zandrelle.ini: with the
// name the player entered after that game (kept here for the games of this run), or one asked for
// with the name entry, handed to the platform, which sends it in a thread of its own; the screen
// then shows how it stands. Without a board nothing here ever runs.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/platform.h"
#include "records/save_file.h"

struct BoardSending {
  std::map<std::string, int> tickets;  // replay path -> the platform's ticket for it
  // Replay path -> the name entered in the name entry after its game.
  std::map<std::string, std::array<int16_t, kNameLength>> names;
  std::set<int> reported;     // tickets whose end was said on standard error
  std::string awaitingName;  // the replay the name entry is asking a name for
  uint32_t scoreBefore = 0;  // the game's score, given back when the name entry ends
};

// The line the replays screen shows for a replay sent: sending, queued, verified with its place,
// refused with the board's reason, or what failed.
std::string BoardStatusLine(const BoardStatus& status);
