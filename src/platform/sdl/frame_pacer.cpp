// The frame limiter: an absolute schedule (deadline += period) so rounding never drifts, reset when
// the game falls a whole frame behind so it never races to catch up. The turn's wait before it,
// and the prediction of a pacing display's next vertical blank.
#include "platform/sdl/frame_pacer.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <thread>

namespace platform {
namespace {
// A display paces us when its presents come this close to its period, on average...
constexpr double kMeanWithin = 0.1;
// With the display pacing, recent presents this much faster than the period mean vsync is gone.
constexpr double kVsyncLostBelow = 0.8;
constexpr int kUntimedPresents = 2;
// ...and every one this close to that average, as fractions of the period.
constexpr double kSteadyWithin = 0.15;
// Intervals this close to the period (as a fraction of it) count as the display's own.
constexpr double kDisplayIntervalWithin = 0.25;
// An interval this many times the display's means a vertical blank was missed.
constexpr double kMissedBlank = 1.5;
// Spinning covers the recent wake-ups' lateness plus this, within these bounds.
constexpr std::chrono::microseconds kSpinAllowance{50};
constexpr std::chrono::microseconds kLeastSpin{100};
constexpr std::chrono::microseconds kMostSpin{1500};
// With late input, frames of a period this long or longer (100 Hz and below) show once ready.
constexpr std::chrono::milliseconds kShowAtOnceFrom{10};

class SystemClock final : public PacerClock {
 public:
  Clock::time_point Now() override { return Clock::now(); }
  // steady_clock is CLOCK_MONOTONIC, so its time points are the sleep's absolute times.
  void SleepUntil(Clock::time_point when) override {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
    if (ns.count() <= 0) return;
    const timespec at{time_t(ns.count() / 1000000000), long(ns.count() % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
  }
  void Yield() override { std::this_thread::yield(); }
};
}  // namespace

PacerClock& SystemPacerClock() {
  static SystemClock clock;
  return clock;
}

void FramePacer::SetRefreshRate(int hz) {
  rateKnown_ = hz > 0;
  const int rate = hz > 0 ? hz : 60;
  period_ =
      std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(1000000000LL) / rate);
  pacing_ = false;
  timed_ = 0;
  presents_ = 0;
  margin_.SetPeriod(period_);
  turnBegun_ = false;
}

const FramePacer::Clock::duration& FramePacer::Interval(int back) const {
  return intervals_[size_t((timed_ - 1 - back) % kWindow)];
}

FramePacer::Clock::duration FramePacer::MeanInterval() const {
  const int counted = std::min(timed_, kWindow);
  if (counted == 0) return Clock::duration::zero();
  return std::accumulate(intervals_.begin(), intervals_.begin() + counted,
                         Clock::duration::zero()) /
         counted;
}

FramePacer::Clock::duration FramePacer::LargestDeviation() const {
  const int counted = std::min(timed_, kWindow);
  const auto mean = MeanInterval();
  Clock::duration largest = Clock::duration::zero();
  for (int i = 0; i < counted; ++i) {
    const auto deviation =
        intervals_[size_t(i)] > mean ? intervals_[size_t(i)] - mean : mean - intervals_[size_t(i)];
    largest = std::max(largest, deviation);
  }
  return largest;
}

FramePacer::Clock::duration FramePacer::SteadyInterval() const {
  const int counted = std::min(timed_, kWindow);
  const auto within = std::chrono::duration_cast<Clock::duration>(period_ * kDisplayIntervalWithin);
  Clock::duration sum = Clock::duration::zero();
  int steady = 0;
  for (int i = 0; i < counted; ++i) {
    const auto interval = intervals_[size_t(i)];
    if (interval > period_ - within && interval < period_ + within) {
      sum += interval;
      ++steady;
    }
  }
  return steady == 0 ? Clock::duration::zero() : sum / steady;
}

std::optional<FramePacer::Clock::time_point> FramePacer::NextPresent() const {
  if (Probing()) return std::nullopt;
  if (pacing_) return deadline_;
  const auto steady = SteadyInterval();
  if (steady == Clock::duration::zero()) return std::nullopt;
  // A present returns at a vertical blank or a little after it. Going back through the unbroken
  // run of steady intervals, the most the last present came later than an earlier one's schedule
  // is lateness that the next blank will not have.
  const auto within = std::chrono::duration_cast<Clock::duration>(steady * kDisplayIntervalWithin);
  Clock::duration excess = Clock::duration::zero();
  Clock::duration most = Clock::duration::zero();
  for (int back = 0; back < std::min(timed_, kWindow); ++back) {
    const auto interval = Interval(back);
    if (interval < steady - within || interval > steady + within) break;
    excess += interval - steady;
    most = std::max(most, excess);
  }
  return lastPresent_ + steady - most;
}

FramePacer::Clock::duration FramePacer::SpinTime() const {
  const int counted = std::min(wakes_, kWakeWindow);
  if (counted == 0) return kMostSpin;
  const auto latest = *std::max_element(wakeLateness_.begin(), wakeLateness_.begin() + counted);
  return std::clamp<Clock::duration>(latest + kSpinAllowance, kLeastSpin, kMostSpin);
}

void FramePacer::WaitUntil(Clock::time_point when) {
  const auto wake = when - SpinTime();
  if (wake > clock_.Now()) SleepUntil(wake);
  while (clock_.Now() < when) clock_.Yield();
}

FramePacer::Clock::duration FramePacer::SleepUntil(Clock::time_point when) {
  clock_.SleepUntil(when);
  const auto late = std::max(Clock::duration::zero(), clock_.Now() - when);
  wakeLateness_[size_t(wakes_ % kWakeWindow)] = late;
  ++wakes_;
  return late;
}

std::optional<FramePacer::Clock::time_point> FramePacer::IdleUntil() {
  if (idleGiven_ || turnBegun_) return std::nullopt;
  const auto due = NextPresent();
  if (!due) return std::nullopt;
  const auto until = lateInput_ ? *due - margin_.Margin() - kIdleReserve : *due - period_ / 2;
  if (until - clock_.Now() < kLeastIdle) return std::nullopt;
  idleGiven_ = true;
  return until;
}

void FramePacer::WaitForTurn() {
  if (!lateInput_ || turnBegun_) return;
  turnBegun_ = true;
  const auto now = clock_.Now();
  // A turn that begins over a period after the last present follows a stall (loading, a machine
  // that did not run us): no margin covers that, so the margin learns nothing from the turn.
  turnMeasured_ = now - lastPresent_ <= period_;
  turnStart_ = now;
  turnWakeLateness_ = Clock::duration::zero();
  turnDue_ = NextPresent();
  if (!turnDue_) return;
  const auto wake = *turnDue_ - margin_.Margin();
  if (wake <= now) {
    // Already past it: the turn counts from its due time, or from the last present if later.
    turnStart_ = std::max(wake, lastPresent_);
    return;
  }
  // Sleeping only: waking a little late costs the turn part of its margin, which the margin
  // learns from, and no frame.
  turnWakeLateness_ = SleepUntil(wake);
  turnStart_ = wake;
}

void FramePacer::BeforePresent() {
  const auto ready = clock_.Now();
  turnLate_ = false;
  if (turnBegun_ && turnMeasured_) {
    margin_.AddTurn(ready - turnStart_ - turnWakeLateness_, turnWakeLateness_);
    if (turnDue_ && ready > *turnDue_) {
      margin_.NoteLateTurn();
      turnLate_ = true;
    }
  }
  if (!pacing_) return;
  if (ready > deadline_ + period_) deadline_ = ready;  // a whole frame behind: start afresh
  // A turn that began a margin before its deadline presents as soon as its frame is ready: its
  // wake-up keeps the frames on their period, and holding the frame back would only age its input.
  // Not at high refresh rates: there the hold costs little and the turns' unevenness is a larger
  // share of a short period.
  const bool showAtOnce = turnBegun_ && lateInput_ && period_ >= kShowAtOnceFrom;
  if (!showAtOnce) WaitUntil(deadline_);
  deadline_ += period_;
}

void FramePacer::AfterPresent() {
  const auto now = clock_.Now();
  if (presents_ >= kUntimedPresents) {
    const auto interval = now - lastPresent_;
    // With the display pacing, a frame that missed its vertical blank shows as a long interval;
    // when its turn was ready in time, the display's own work before the blank took the rest.
    const auto steady = SteadyInterval();
    if (turnBegun_ && turnMeasured_ && !turnLate_ && !pacing_ && !Probing() &&
        steady > Clock::duration::zero() &&
        interval > std::chrono::duration_cast<Clock::duration>(steady * kMissedBlank)) {
      margin_.NoteMissedBlank();
    }
    intervals_[size_t(timed_ % kWindow)] = interval;
    ++timed_;
  }
  lastPresent_ = now;
  ++presents_;
  turnBegun_ = false;
  idleGiven_ = false;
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
  if ((probeEnds && !displayPaces) || (windowFull && ratio < kVsyncLostBelow)) {
    pacing_ = true;
    deadline_ = now + period_;
  }
}

}  // namespace platform
