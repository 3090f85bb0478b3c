// How long before its present a turn of the main loop begins when input is read late
// (input_latency = low): long enough for what recent turns cost, from the moment the turn woke to
// the moment its frame was ready, and for how late the turns woke. The margin is the recent turns'
// 99th percentile of cost plus a safety share, plus the 98th percentile of their wake-ups'
// lateness (a rare late wake-up on a quiet machine is no reason to read every frame's input
// earlier; frequent ones on a loaded machine are); up at once when turns cost more or a turn made
// its frame late, and down slowly; plus an allowance for what the turns' cost does not show (a
// display's own work before its vertical blank), which a missed blank doubles at once and which
// fades over a minute.
#pragma once

#include <array>
#include <chrono>

namespace platform {

class TurnMargin {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // Turns looked back on for the percentile: about two seconds at 60 Hz.
  static constexpr int kWindow = 128;
  // The least margin for the turns' cost, however cheap they are.
  static constexpr Duration kFloor = std::chrono::microseconds(1500);
  // Added to the percentile: this share of it, and at least kLeastSafety.
  static constexpr double kSafetyShare = 0.25;
  static constexpr Duration kLeastSafety = std::chrono::microseconds(500);
  // Time in which the part for the turns' cost comes down to about a third of its excess.
  static constexpr Duration kDecayTime = std::chrono::seconds(5);
  // The allowance after a first missed blank; it doubles with each further one.
  static constexpr Duration kFirstAllowance = std::chrono::milliseconds(1);
  // Time in which the allowance fades to about a third.
  static constexpr Duration kAllowanceDecayTime = std::chrono::seconds(60);

  // The display's frame period; the margin never exceeds it (then the turn begins right after
  // the previous present, as with input_latency = standard). Forgets the turns seen.
  void SetPeriod(Duration period);
  // One turn's cost, from when it woke to when its frame was ready to present, and how much later
  // than it was to begin it woke.
  void AddTurn(Duration cost, Duration wakeLateness = Duration::zero());
  // The last turn was ready after its frame was due: the margin takes its cost (with the safety
  // share) at once, unless the turn took over a period (a stall no margin covers).
  void NoteLateTurn();
  // A frame missed its vertical blank though its turn was ready before it.
  void NoteMissedBlank();

  Duration Margin() const { return margin_; }
  // What the recent turns need: their cost's 99th percentile plus the safety share, plus their
  // lateness's 98th percentile (at least kFloor).
  Duration Needed() const;

 private:
  void Update();

  Duration period_ = std::chrono::nanoseconds(16666667);
  Duration forCost_ = kFloor;  // the part for the turns' cost
  Duration allowance_{};       // the part late frames added
  Duration margin_ = kFloor;   // their sum, within kFloor and the period
  // The recent wake-ups' lateness the margin covers.
  Duration Lateness() const;

  std::array<Duration, kWindow> costs_{};
  std::array<Duration, kWindow> lateness_{};
  int turns_ = 0;  // turns seen since SetPeriod
  Duration lastCost_{};
};

}  // namespace platform
