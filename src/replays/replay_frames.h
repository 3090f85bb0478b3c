// A replay's frames: one value a frame (a pad state, a clock step) kept as runs, handed out again
// frame by frame, and the recorded clock read at any frame without a number per frame. What
// replays/replay_file.h keeps in a replay, and what playing and seeking walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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
