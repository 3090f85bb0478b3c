// Frame pacing for displays whose presentation does not wait for the vertical blank (no vsync, a
// virtual display such as Xvfb). The first presents, made at start-up before the game draws, run
// unpaced and are timed: if the display tells its refresh rate and they already come steadily at
// its period, the display paces the game and the pacer stays out of its way. Otherwise (no wait,
// an uneven wait, or a virtual display's emulated vsync at an unknown rate) the pacer holds every
// frame to the period itself, sleeping most of the wait and spinning the last fraction of a
// millisecond, and the backend turns vsync off. If presents later stop waiting, pacing comes on.
#pragma once

#include <array>
#include <chrono>

namespace platform {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // The display's refresh rate; 0 or less means unknown and paces at 60 Hz. Starts a new probe.
  void SetRefreshRate(int hz);
  // Call right before presenting: waits for this frame's turn while pacing is on.
  void BeforePresent();
  // Call right after presenting.
  void AfterPresent();

  bool Probing() const { return presents_ < kProbePresents; }
  bool Pacing() const { return pacing_; }
  Clock::duration Period() const { return period_; }
  // Mean time between the recent presents (zero before two presents).
  Clock::duration MeanInterval() const;
  // Largest distance of a recent interval from that mean.
  Clock::duration LargestDeviation() const;

  // Presents at start-up that decide whether the display paces us (the first two are not timed:
  // the first presents of a window may be slow for reasons of their own).
  static constexpr int kProbePresents = 10;
  static constexpr int kWindow = 15;  // intervals looked back on

 private:
  Clock::duration period_ = std::chrono::nanoseconds(16666667);
  Clock::time_point deadline_{};   // when the next frame may be presented
  Clock::time_point lastPresent_{};
  bool pacing_ = false;            // off while probing
  bool rateKnown_ = false;         // the display told its refresh rate
  std::array<Clock::duration, kWindow> intervals_{};  // recent times between presents
  int timed_ = 0;                  // intervals recorded since the probe began
  int presents_ = 0;               // presents since the probe began
};

}  // namespace platform
