// The frame limiter: an absolute schedule (deadline += period) so rounding never drifts, reset when
// the game falls a whole frame behind so it never races to catch up.
#include "platform/frame_pacer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <thread>

namespace platform {
namespace {
// Sleeping is trusted up to this close to the deadline; the rest is spun.
constexpr std::chrono::microseconds kSpinMargin{1500};
// A display paces us when its presents come this close to its period, on average...
constexpr double kMeanWithin = 0.1;
// With the display pacing, recent presents this much faster than the period mean vsync is gone.
constexpr double kVsyncLostBelow = 0.8;
constexpr int kUntimedPresents = 2;
// ...and every one this close to that average, as fractions of the period.
constexpr double kSteadyWithin = 0.15;
}  // namespace

void FramePacer::SetRefreshRate(int hz) {
  rateKnown_ = hz > 0;
  const int rate = hz > 0 ? hz : 60;
  period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1000000000LL) /
                                                        rate);
  pacing_ = false;
  timed_ = 0;
  presents_ = 0;
}

FramePacer::Clock::duration FramePacer::MeanInterval() const {
  const int counted = std::min(timed_, kWindow);
  if (counted == 0) return Clock::duration::zero();
  return std::accumulate(intervals_.begin(), intervals_.begin() + counted,
                         Clock::duration::zero()) / counted;
}

FramePacer::Clock::duration FramePacer::LargestDeviation() const {
  const int counted = std::min(timed_, kWindow);
  const auto mean = MeanInterval();
  Clock::duration largest = Clock::duration::zero();
  for (int i = 0; i < counted; ++i) {
    const auto deviation = intervals_[size_t(i)] > mean ? intervals_[size_t(i)] - mean
                                                        : mean - intervals_[size_t(i)];
    largest = std::max(largest, deviation);
  }
  return largest;
}

void FramePacer::BeforePresent() {
  if (!pacing_) return;
  const auto now = Clock::now();
  if (now > deadline_ + period_) deadline_ = now;  // a whole frame behind: start afresh
  if (deadline_ - now > kSpinMargin) std::this_thread::sleep_for(deadline_ - now - kSpinMargin);
  while (Clock::now() < deadline_) std::this_thread::yield();
  deadline_ += period_;
}

void FramePacer::AfterPresent() {
  const auto now = Clock::now();
  if (presents_ >= kUntimedPresents) {
    intervals_[size_t(timed_ % kWindow)] = now - lastPresent_;
    ++timed_;
  }
  lastPresent_ = now;
  ++presents_;
  if (pacing_) return;
  const bool probeEnds = presents_ == kProbePresents;
  const bool windowFull = presents_ > kProbePresents && timed_ >= kWindow;
  if (!probeEnds && !windowFull) return;
  const auto inPeriods = [this](Clock::duration d) {
    return std::chrono::duration<double>(d) / std::chrono::duration<double>(period_);
  };
  const double ratio = inPeriods(MeanInterval());
  // A display that does not tell its rate (a virtual one, such as Xvfb) only pretends to wait.
  const bool displayPaces = rateKnown_ && std::abs(ratio - 1.0) <= kMeanWithin &&
                            inPeriods(LargestDeviation()) <= kSteadyWithin;
  if ((probeEnds && !displayPaces) ||
      (windowFull && ratio < kVsyncLostBelow)) {
    pacing_ = true;
    deadline_ = now + period_;
  }
}

}  // namespace platform
