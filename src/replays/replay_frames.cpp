// A replay's frames as runs: a list that grows a frame at a time and a cursor that walks it, the
// recorded clock at any frame (marks every 64 runs, so a jump reads a few runs instead of every
// frame before it), and what replays/replay_file.h declares on a whole replay's frames: its first
// frames as a replay of their own (where a take-over starts) and its length in milliseconds.
#include "replays/replay_frames.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "replays/replay_file.h"

void RunList::Append(uint32_t value) {
  if (!runs_.empty() && runs_.back().value == value && runs_.back().frames < UINT32_MAX) {
    runs_.back().frames += 1;
  } else {
    runs_.push_back({1, value});
  }
  frames_ += 1;
}

void RunList::Recount() {
  frames_ = 0;
  for (const auto& run : runs_) frames_ += run.frames;
}

uint32_t RunCursor::Next() {
  while (run_ < runs_->size() && used_ >= (*runs_)[run_].frames) {
    ++run_;
    used_ = 0;
  }
  if (run_ >= runs_->size()) return 0;
  ++used_;
  return (*runs_)[run_].value;
}

ReplayClock::ReplayClock(const RunList& steps, uint32_t frameCount) : runs_(&steps.Runs()) {
  uint64_t frame = 0, sum = 0;
  for (size_t i = 0; i < runs_->size() && frame < frameCount; ++i) {
    if (i % kRunsPerMark == 0) marks_.push_back({i, static_cast<uint32_t>(frame), sum});
    const ReplayRun& run = (*runs_)[i];
    const uint64_t frames = std::min<uint64_t>(run.frames, frameCount - frame);
    frame += frames;
    sum += frames * run.value;
  }
  frames_ = static_cast<uint32_t>(frame);
  if (frames_ == 0) return;
  firstStep_ = runs_->front().value;
  length_ = sum - firstStep_;
}

uint64_t ReplayClock::SumThrough(uint32_t frame) const {
  auto mark = std::upper_bound(marks_.begin(), marks_.end(), frame,
                               [](uint32_t f, const Mark& m) { return f < m.frame; });
  --mark;  // the first mark is at frame 0
  uint64_t first = mark->frame, sum = mark->before;
  for (size_t i = mark->run;; ++i) {
    const ReplayRun& run = (*runs_)[i];
    if (frame < first + run.frames) return sum + (frame - first + 1) * uint64_t(run.value);
    first += run.frames;
    sum += uint64_t(run.frames) * run.value;
  }
}

uint64_t ReplayClock::MillisAt(uint32_t frame) const {
  if (frames_ == 0) return 0;
  return SumThrough(std::min(frame, frames_ - 1)) - firstStep_;
}

uint32_t ReplayClock::FirstFrameAt(uint64_t millis) const {
  if (frames_ == 0 || millis == 0) return 0;
  if (millis > length_) return frames_ - 1;
  const uint64_t want = millis + firstStep_;  // in sums that hold frame 0's step
  // The last mark whose run starts below the time wanted, then its runs.
  auto mark = std::partition_point(marks_.begin(), marks_.end(),
                                   [&](const Mark& m) { return m.before < want; });
  --mark;  // the first mark's sum is 0, below any time wanted
  uint64_t first = mark->frame, sum = mark->before;
  for (size_t i = mark->run; first < frames_; ++i) {
    const ReplayRun& run = (*runs_)[i];
    const uint64_t frames = std::min<uint64_t>(run.frames, frames_ - first);
    if (sum + frames * run.value >= want) {
      // The first step of the run's that reaches it (the run's value is above 0 here).
      const uint64_t steps = std::max<uint64_t>(1, (want - sum + run.value - 1) / run.value);
      return static_cast<uint32_t>(first + steps - 1);
    }
    first += frames;
    sum += frames * run.value;
  }
  return frames_ - 1;
}

Replay ReplayPrefix(const Replay& replay, uint32_t frames) {
  frames = std::min(frames, replay.frameCount);
  Replay prefix;
  prefix.kind = replay.kind;
  prefix.godMode = replay.godMode;
  prefix.gameVersion = replay.gameVersion;
  prefix.frameCounter = replay.frameCounter;
  prefix.sceneStartMillis = replay.sceneStartMillis;
  prefix.fpsWindowStart = replay.fpsWindowStart;
  prefix.measuredFps = replay.measuredFps;
  prefix.randomState = replay.randomState;
  prefix.actionButtons = replay.actionButtons;
  prefix.startLevel = replay.startLevel;
  prefix.bgShown = replay.bgShown;
  prefix.bgTarget = replay.bgTarget;
  prefix.bgFadeAlpha = replay.bgFadeAlpha;
  prefix.rankingTopScore = replay.rankingTopScore;
  prefix.rankingLowestScore = replay.rankingLowestScore;
  prefix.speedScaleTable = replay.speedScaleTable;
  prefix.firstFrameMillis = replay.firstFrameMillis;
  RunCursor pads(replay.pads), steps(replay.clockSteps);
  for (uint32_t f = 0; f < frames; ++f) {
    prefix.pads.Append(pads.Next());
    prefix.clockSteps.Append(steps.Next());
  }
  prefix.frameCount = frames;
  prefix.syncCodes.assign(replay.syncCodes.begin(),
                          replay.syncCodes.begin() + std::min<size_t>(replay.syncCodes.size(),
                                                                      frames / kSyncInterval));
  return prefix;
}

uint64_t ReplayLengthMillis(const Replay& replay) {
  uint64_t millis = 0;
  for (const auto& run : replay.clockSteps.Runs()) millis += uint64_t(run.frames) * run.value;
  return millis;
}
