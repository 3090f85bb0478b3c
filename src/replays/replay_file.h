// A replay: everything that decides one game from its first frame of play to the end of its
// game-over screen (the generator's state, the frame count, the speed table, the buttons, the
// starting level, each frame's pad state and clock step) with a sync code every 60 frames, kept as
// a versioned little-endian file with a CRC-32. Pad states and clock steps are kept as runs. A
// replay says which kind of game it holds (a game, a level practice, a take-over of another
// replay) and, for a take-over, the frame where the player took over.
// This file only encodes and decodes; recording and playing live with the game (shell/).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// A run of frames with one value (a pad state or a clock step).
struct ReplayRun {
  uint32_t frames = 0;  // at least 1
  uint32_t value = 0;
};

// Appends one value per frame as runs, and hands them out again frame by frame.
class RunList {
 public:
  void Append(uint32_t value);
  uint64_t Frames() const { return frames_; }
  const std::vector<ReplayRun>& Runs() const { return runs_; }
  std::vector<ReplayRun>& Runs() { return runs_; }
  void Recount();

 private:
  std::vector<ReplayRun> runs_;
  uint64_t frames_ = 0;
};

// Walks a RunList frame by frame.
class RunCursor {
 public:
  explicit RunCursor(const RunList& list) : runs_(&list.Runs()) {}
  // The value of the next frame; 0 past the end.
  uint32_t Next();

 private:
  const std::vector<ReplayRun>* runs_;
  size_t run_ = 0;
  uint32_t used_ = 0;  // frames of runs_[run_] already handed out
};

// The recorded clock of a replay's frames, from its clock-step runs, without a number per frame
// (a replay may claim far more frames than it has runs): the clock at a frame, and the first frame
// that reaches a time. 64-bit: a replay's clock may run past 2^32 ms. Frame 0's step is where the
// clock starts, so the clock there is 0.
class ReplayClock {
 public:
  ReplayClock() = default;
  ReplayClock(const RunList& steps, uint32_t frameCount);
  // The clock at a frame (milliseconds from frame 0); frames past the last read as the last.
  uint64_t MillisAt(uint32_t frame) const;
  uint64_t LengthMillis() const { return length_; }
  // The first frame whose clock is at least `millis`; the last frame when none is.
  uint32_t FirstFrameAt(uint64_t millis) const;

 private:
  // Every kRunsPerMark-th run: its index, its first frame, and the steps summed before it.
  struct Mark {
    size_t run = 0;
    uint32_t frame = 0;
    uint64_t before = 0;
  };
  static constexpr size_t kRunsPerMark = 64;
  const std::vector<ReplayRun>* runs_ = nullptr;
  std::vector<Mark> marks_;
  uint32_t frames_ = 0;     // frames the runs cover, at most the replay's frame count
  uint64_t firstStep_ = 0;  // frame 0's step, left out of every clock
  uint64_t length_ = 0;     // the clock at the last frame
  // The steps summed up to and with the frame (frame < frames_).
  uint64_t SumThrough(uint32_t frame) const;
};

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
