// Frame pacing and the turn's wait. The first presents, made at start-up before the game draws,
// run unpaced and are timed: if the display tells its refresh rate and they already come steadily
// at its period, the display paces the game (vsync) and the pacer stays out of its way. Otherwise
// (no wait, an uneven wait, or a virtual display's emulated vsync at an unknown rate) the pacer
// holds every frame to the period itself and the backend turns vsync off. If presents later stop
// waiting, pacing comes on.
//
// With late input (input_latency = low) a turn of the main loop does not begin right after the
// previous present: WaitForTurn sleeps until a margin (TurnMargin) before the next present is due
// (the pacer's own deadline, or the display's next vertical blank predicted from the recent
// presents), so the input the turn reads is as fresh as the frame's work allows; at 100 Hz or less
// the frame then shows as soon as it is ready (the wake-ups keep the frames on their period).
//
// Waits sleep until an absolute time on the monotonic clock and spin only the last fraction of a
// millisecond that recent wake-ups were late by.
#pragma once

#include <array>
#include <chrono>
#include <optional>

#include "platform/sdl/turn_margin.h"

namespace platform {

// The pacer's clock and sleep; tests give their own.
class PacerClock {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~PacerClock() = default;
  virtual Clock::time_point Now() = 0;
  // Returns at `when` or a little after it; at once for a time already past.
  virtual void SleepUntil(Clock::time_point when) = 0;
  // Called between the looks at the clock while spinning.
  virtual void Yield() = 0;
};

// The system's monotonic clock; sleeps with clock_nanosleep on an absolute time.
PacerClock& SystemPacerClock();

class FramePacer {
 public:
  using Clock = PacerClock::Clock;

  explicit FramePacer(PacerClock& clock = SystemPacerClock()) : clock_(clock) {}

  // The display's refresh rate; 0 or less means unknown and paces at 60 Hz. Starts a new probe.
  void SetRefreshRate(int hz);
  // On: each turn begins a margin before its present (WaitForTurn). Off: right after the last.
  void SetLateInput(bool late) { lateInput_ = late; }

  // Call at the start of a turn, before input is read. With late input, sleeps until the margin
  // before the next present; once per present (a turn that presents nothing does not wait again).
  void WaitForTurn();
  // Call at the start of a turn, before WaitForTurn: the time idle work may run until, once per
  // present. It ends kIdleReserve before the turn's wake-up (late input) or half a period before
  // the present (otherwise); nothing while probing or when less than kLeastIdle would be left.
  std::optional<Clock::time_point> IdleUntil();
  // Call right before presenting: while pacing is on, waits for this frame's turn, unless the turn
  // began a margin before it (late input) at 100 Hz or less, whose frame shows once it is ready.
  void BeforePresent();
  // Call right after presenting.
  void AfterPresent();

  bool Probing() const { return presents_ < kProbePresents; }
  bool Pacing() const { return pacing_; }
  bool LateInput() const { return lateInput_; }
  Clock::duration Period() const { return period_; }
  // Mean time between the recent presents (zero before two presents).
  Clock::duration MeanInterval() const;
  // Largest distance of a recent interval from that mean.
  Clock::duration LargestDeviation() const;
  // When the next present is due: the pacer's deadline while it paces, else the display's next
  // vertical blank predicted from the recent presents; nothing while probing.
  std::optional<Clock::time_point> NextPresent() const;
  Clock::duration Margin() const { return margin_.Margin(); }
  // How much earlier than a deadline sleeping stops and spinning begins.
  Clock::duration SpinTime() const;

  // Presents at start-up that decide whether the display paces us (the first two are not timed:
  // the first presents of a window may be slow for reasons of their own).
  static constexpr int kProbePresents = 10;
  static constexpr int kWindow = 15;      // intervals looked back on
  static constexpr int kWakeWindow = 32;  // wake-ups looked back on for the spin time
  static constexpr Clock::duration kIdleReserve = std::chrono::milliseconds(1);
  static constexpr Clock::duration kLeastIdle = std::chrono::milliseconds(2);

 private:
  // Sleeps until `when` less the spin time, then spins to it.
  void WaitUntil(Clock::time_point when);
  // Sleeps until `when` and notes how late the wake-up came; returns that.
  Clock::duration SleepUntil(Clock::time_point when);
  // The interval a display that paces us keeps: the mean of the recent intervals near the period.
  Clock::duration SteadyInterval() const;
  const Clock::duration& Interval(int back) const;  // 0: the last one

  PacerClock& clock_;
  Clock::duration period_ = std::chrono::nanoseconds(16666667);
  Clock::time_point deadline_{};  // when the next frame may be presented
  Clock::time_point lastPresent_{};
  bool pacing_ = false;                               // off while probing
  bool rateKnown_ = false;                            // the display told its refresh rate
  std::array<Clock::duration, kWindow> intervals_{};  // recent times between presents
  int timed_ = 0;                                     // intervals recorded since the probe began
  int presents_ = 0;                                  // presents since the probe began

  bool lateInput_ = false;  // input_latency = low
  TurnMargin margin_;
  bool turnBegun_ = false;                    // WaitForTurn ran since the last present
  bool turnMeasured_ = false;                 // and its cost teaches the margin
  Clock::time_point turnStart_{};             // when the turn was to begin (its wake-up time)
  Clock::duration turnWakeLateness_{};        // how much later it woke
  std::optional<Clock::time_point> turnDue_;  // when its present was due
  bool turnLate_ = false;                     // its frame was ready after that
  std::array<Clock::duration, kWakeWindow> wakeLateness_{};  // recent sleeps' lateness
  int wakes_ = 0;
  bool idleGiven_ = false;  // IdleUntil gave time since the last present
};

}  // namespace platform
