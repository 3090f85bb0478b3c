// A replay: everything that decides one game from its first frame of play to the end of its
// game-over screen (the generator's state, the frame count, the speed table, the buttons, the
// starting level, each frame's pad state and clock step) with a sync code every 60 frames, kept as
// a versioned little-endian file with a CRC-32. Pad states and clock steps are kept as runs
// (replays/replay_frames.h). A replay says which kind of game it holds (a game, a level practice,
// a take-over of another replay) and, for a take-over, the frame where the player took over.
// This file only encodes and decodes; recording and playing have files of their own in replays/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "replays/replay_frames.h"
#include "shell/game_kind.h"

// Version 2 added the kind (byte 102) and the take-over frame (a 32-bit number at byte 4116);
// version 1 files are still read, as games.
constexpr uint16_t kReplayFormatVersion = 2;
constexpr uint16_t kOldestReplayFormatVersion = 1;
constexpr uint32_t kSyncInterval = 60;  // frames between two sync codes
constexpr size_t kGameVersionBytes = 16;

// How the recorded game ended.
enum class ReplayEnding : uint8_t {
  kCutShort = 0,        // Escape, a closed window, or the runner's last frame
  kGameOver = 1,        // game over, back to the title
  kEnteredRanking = 2,  // game over, then name entry: kept in replays/ however old
  kGameClear = 3,
};

// Which kind of game a replay holds (shell/game_kind.h: a game, or a practice of either kind).
const char* ReplayKindName(ReplayKind kind);  // "game", "level practice", "take-over"

// Marks a frame's pad state: the player gave the game up from the pause just before that frame.
// The bit is the pad's highest, which no key or button presses and play never reads.
constexpr uint32_t kReplayGiveUp = 0x8000;

struct Replay {
  ReplayEnding ending = ReplayEnding::kCutShort;
  ReplayKind kind = ReplayKind::kGame;
  // A take-over: frames played from the replay taken over (its pads and clock) before the player
  // took over; frame takeOverFrame (0-based) is the first played live. 0 for the other kinds.
  uint32_t takeOverFrame = 0;
  bool godMode = false;     // the runner's --god
  std::string gameVersion;  // of the game that recorded it (at most 16 bytes kept)
  uint64_t recordedAt = 0;  // seconds since 1970 (UTC) when the game ended
  uint32_t finalScore = 0;
  uint32_t frameCount = 0;  // frames recorded
  // The state at the start of the first frame of play.
  uint32_t frameCounter = 0;
  uint32_t sceneStartMillis = 0;
  int32_t fpsWindowStart = 0;
  float measuredFps = 0;
  std::array<uint64_t, 4> randomState{};
  std::array<int16_t, 3> actionButtons{};
  int16_t startLevel = 1;
  int16_t bgShown = 0, bgTarget = 0, bgFadeAlpha = 0;  // the background fade left by the title
  uint32_t rankingTopScore = 0;                        // the high score shown in play
  uint32_t rankingLowestScore = 0;                     // a score above it enters the ranking
  std::array<float, 1000> speedScaleTable{};
  // Per frame.
  uint32_t firstFrameMillis = 0;  // the clock in the first frame
  RunList pads;                   // pad state of each frame
  RunList clockSteps;  // clock of each frame less the clock of the frame before (0 first)
  std::vector<uint32_t> syncCodes;  // after frames 60, 120, ...: frameCount / 60 of them
};

// The file's bytes.
std::vector<uint8_t> EncodeReplay(const Replay& replay);
// A replay from a file's bytes, or nothing with a one-line reason in error (damaged, truncated,
// an unknown format version). Memory used stays within a small multiple of the input's size.
std::optional<Replay> DecodeReplay(std::span<const uint8_t> bytes, std::string& error);
// The replay's first `frames` frames (at most its length): its starting state, pads, clock steps
// and the sync codes within them, ending cut short; what a take-over's replay begins with.
Replay ReplayPrefix(const Replay& replay, uint32_t frames);
// The recorded clock from the first frame to the last, in milliseconds.
uint64_t ReplayLengthMillis(const Replay& replay);
// Reads and decodes a replay file; the reason names the file.
std::optional<Replay> ReadReplayFile(const std::string& path, std::string& error);
// What the fixed first bytes of a replay file say, without reading the rest (nor checking it):
// nothing when they are not those of a replay of a format this game reads, or the file's size cannot be one.
struct ReplayHeader {
  ReplayEnding ending = ReplayEnding::kCutShort;
  uint64_t recordedAt = 0;
  uint32_t finalScore = 0;
  uint32_t frameCount = 0;
};
std::optional<ReplayHeader> ReadReplayHeader(const std::string& path);
