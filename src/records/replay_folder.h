// The replays/ folder beside save.dat: each finished game as YYYYMMDD-HHMMSS-SCORE.zrp (local
// time of its end), written atomically; the newest 100 are kept, and every older one whose game
// entered the ranking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "records/replay_file.h"

constexpr const char* kReplayFolder = "replays";
constexpr size_t kReplaysKept = 100;

// Writes the bytes to path through a temporary file beside it, flushed, then renamed:
// an interrupted write never leaves a damaged file. False when it could not be written.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);
// Writes the replay into the folder (made when missing) under a free name and prunes the folder.
// The path written, or empty with a reason in error.
std::string StoreReplay(const std::string& folder, const Replay& replay, std::string& error);
// Removes all but the newest `keep` replays, sparing those that entered the ranking.
void PruneReplayFolder(const std::string& folder, size_t keep = kReplaysKept);
