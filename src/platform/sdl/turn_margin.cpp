// The margin rule: percentile of recent turn costs plus safety, up at once, down slowly; and the
// missed blanks' allowance.
#include "platform/sdl/turn_margin.h"

#include <algorithm>
#include <cstddef>

namespace platform {
namespace {
using Duration = TurnMargin::Duration;

// What `excess` loses in one period when it fades to about a third in `decayTime` (at least 1).
Duration Fade(Duration excess, Duration period, Duration decayTime) {
  const auto step = std::chrono::duration_cast<Duration>(
      excess * (std::chrono::duration<double>(period) / std::chrono::duration<double>(decayTime)));
  return std::min(excess, std::max(step, Duration(1)));
}

Duration WithSafety(Duration cost) {
  const auto share = std::chrono::duration_cast<Duration>(cost * TurnMargin::kSafetyShare);
  return cost + std::max(share, TurnMargin::kLeastSafety);
}

// The given percentile of the first `counted` durations.
Duration Percentile(std::array<Duration, TurnMargin::kWindow> sorted, int counted, int percent) {
  const int rank = std::max(0, (counted * percent + 99) / 100 - 1);
  std::nth_element(sorted.begin(), sorted.begin() + rank, sorted.begin() + counted);
  return sorted[size_t(rank)];
}

}  // namespace

void TurnMargin::SetPeriod(Duration period) {
  period_ = period;
  turns_ = 0;
  forCost_ = kFloor;
  allowance_ = Duration::zero();
  Update();
}

Duration TurnMargin::Lateness() const {
  const int counted = std::min(turns_, kWindow);
  // With the whole window, the third largest.
  return counted == 0 ? Duration::zero() : Percentile(lateness_, counted, 98);
}

Duration TurnMargin::Needed() const {
  const int counted = std::min(turns_, kWindow);
  if (counted == 0) return kFloor;
  // With the whole window, the second largest cost.
  return std::max(kFloor, WithSafety(Percentile(costs_, counted, 99)) + Lateness());
}

void TurnMargin::AddTurn(Duration cost, Duration wakeLateness) {
  costs_[size_t(turns_ % kWindow)] = cost;
  lateness_[size_t(turns_ % kWindow)] = wakeLateness;
  ++turns_;
  lastCost_ = cost;
  const Duration needed = Needed();
  forCost_ = needed >= forCost_ ? needed : forCost_ - Fade(forCost_ - needed, period_, kDecayTime);
  if (allowance_ > Duration::zero()) {
    allowance_ -= Fade(allowance_, period_, kAllowanceDecayTime);
  }
  Update();
}

void TurnMargin::NoteLateTurn() {
  if (lastCost_ < period_) forCost_ = std::max(forCost_, WithSafety(lastCost_) + Lateness());
  Update();
}

void TurnMargin::NoteMissedBlank() {
  allowance_ = std::min(period_, std::max(2 * allowance_, kFirstAllowance));
  Update();
}

void TurnMargin::Update() {
  margin_ = std::clamp(forCost_ + allowance_, std::min(kFloor, period_), period_);
}

}  // namespace platform
