// The limiter after the mix: the channels and the music are summed in floating point, where a
// loud moment may pass full scale, and this brings every peak back under a ceiling just below it
// before the samples leave for the device. A look-ahead peak limiter: the gain comes down ahead of
// a peak (the output is delayed by the look-ahead), never steps, and returns to 1 slowly; below
// the ceiling the samples pass untouched.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace platform {

class PeakLimiter {
 public:
  static constexpr float kCeiling = 0.944f;        // -0.5 dB of full scale
  static constexpr double kLookAheadSeconds = 0.002;
  static constexpr double kReleaseSeconds = 0.08;  // time constant of the gain's return to 1

  PeakLimiter(int channels, int sampleRate);

  // Limits interleaved samples (whole frames) in place. The output runs Latency() frames behind
  // the input, across calls.
  void Process(std::span<float> samples);
  // Frames the output lags the input.
  size_t Latency() const { return length_ - 1; }

 private:
  size_t channels_;
  size_t length_;        // look-ahead in frames: the hold and the averaging window
  double releaseStep_;   // share of the way back to 1 the gain goes each frame
  double released_ = 1;  // the wanted gain, after the release
  std::vector<float> delay_;   // channels_ * (length_ - 1) samples, oldest first, as a ring
  std::vector<double> held_;   // the last length_ released gains, as a ring
  std::vector<double> window_; // the last length_ held minima, as a ring
  double windowSum_;
  size_t at_ = 0;              // ring position of the frame coming in
};

}  // namespace platform
