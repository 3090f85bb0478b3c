// What the replays screen keeps between frames: its pictures, the list of replays/ as it was when
// the screen was entered, the entry pointed at and the first entry shown. ReplaysScene and its
// entry hook in replay_screen.cpp are the only code that changes it; the marks drawn over a
// watched replay (the REPLAY badge, the progress bar and the key hint) are drawn there too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "replays/replay_folder.h"

struct ReplayScreen {
  int32_t titleImage = -1;   // the screen's heading
  int32_t helpImage = -1;    // the keys along the bottom edge
  int32_t badgeImage = -1;   // REPLAY, over a watched replay
  std::array<int32_t, 2> watchKeys{};  // the hint over a watched replay: from the list, from --replay
  int32_t font = -1;         // the lines of the list
  int32_t smallFont = -1;    // the reasons of unreadable files, the time of a watched replay
  std::vector<ReplayListing> entries;
  std::string folderProblem;  // what keeps replays/ from being listed or written, when something does
  int32_t cursor = 0;        // the entry pointed at
  int32_t top = 0;           // the entry shown in the first row
  std::string lastWatched;   // path of the replay watched last: the cursor finds it again
  bool leaving = false;      // X was pressed: the background fades back to the title's
  // Deleting the entry pointed at (Delete, or a controller's Y): 1 while the screen asks, 2 while
  // it asks again for a ranked game's replay; 0 otherwise.
  int32_t deleteAsked = 0;
  bool deleteKeyHeld = false;  // Delete (or Y) was held at the last frame: a press counts once
  std::string deleteFailure;  // why the last delete failed, shown until the next key
};
