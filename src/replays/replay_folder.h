// The replays/ folder beside save.dat: each finished game as YYYYMMDD-HHMMSS-SCORE.zrp (local
// time of its end; -2, -3 ... before .zrp when the name is taken), written by the safe writer; the
// newest 100 are kept (by when their games ended), and every older one whose game entered the
// ranking. Only the game's own
// replays are ever removed: anything else in the folder is never touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "replays/replay_file.h"

constexpr const char* kReplayFolder = "replays";
constexpr size_t kReplaysKept = 100;

// Writes the replay into the folder (made when missing) under a name no file has (never over
// another, even one another instance of the game writes meanwhile) and prunes the folder. The path
// written, or empty with a reason in error (also when the names up to -1000 are all taken).
std::string StoreReplay(const std::string& folder, const Replay& replay, std::string& error);
// What is wrong with the folder, for the replays screen and standard error: one that cannot be
// read (its replays are neither listed nor removed), one that cannot be written, a file in its
// place. Empty when it is fine or not made yet.
std::string ReplayFolderProblem(const std::string& folder);
// Removes all but the newest `keep` of the game's own replays, sparing those that entered the
// ranking, newest by when their games ended. The game's own: named as the game names them, a plain
// file, beginning as a replay of this format (the rest of a file that does not is never read) and
// read whole as one. Every other file neither counts nor is touched. Also removes the temporary
// files that replay writes cut short left behind. A folder that cannot be read is said once.
void PruneReplayFolder(const std::string& folder, size_t keep = kReplaysKept);

// What a replay's file name, as the game gives it, tells.
struct ReplayName {
  int year = 0, month = 0, day = 0;  // local date the game ended
  int hour = 0, minute = 0, second = 0;
  uint32_t score = 0;  // final score
  int copy = 1;        // the N of -N (2 and up) when the plain name was taken
};
// The parts of a name YYYYMMDD-HHMMSS-SCORE[-N].zrp (no folder); nothing for any other name.
std::optional<ReplayName> ParseReplayName(std::string_view name);
// One file of the folder as the replays screen lists it.
struct ReplayListing {
  std::string path;
  std::string fileName;
  bool readable = false;
  std::string reason;       // why it cannot be watched, when not readable
  uint64_t recordedAt = 0;  // seconds since 1970 (UTC): the game's end, or the file's last write
  uint32_t finalScore = 0;
  int16_t startLevel = 1;
  ReplayEnding ending = ReplayEnding::kCutShort;
  ReplayKind kind = ReplayKind::kGame;
  uint32_t frameCount = 0;
  uint64_t lengthMillis = 0;  // the recorded clock from the first frame to the last
  std::string gameVersion;    // of the game that recorded it
};
// The reason ReadReplayFile gave for the file, without the file's name before it.
std::string ReasonWithoutPath(const std::string& path, const std::string& error);
// Every replay file of the folder, newest first: by the end of the game (for a file that cannot be
// read, its time of last write), then by name. Empty when the folder is missing or empty.
std::vector<ReplayListing> ListReplays(const std::string& folder);
