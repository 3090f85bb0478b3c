// The look-ahead peak limiter. Per frame: the gain the frame's peak wants (1 below the ceiling),
// its release (the gain may rise back toward 1 only at the release rate), the least of those over
// the look-ahead, and the mean of that minimum over the look-ahead again. A frame leaves the
// delay line length - 1 frames later, when every value in the mean was held from a window that
// contains it, so its gain is at most the one it wanted: no output sample passes the ceiling.
#include "platform/media/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace platform {

PeakLimiter::PeakLimiter(int channels, int sampleRate)
    : channels_(static_cast<size_t>(std::max(1, channels))),
      length_(std::max<size_t>(2, static_cast<size_t>(std::lround(kLookAheadSeconds * sampleRate)))),
      releaseStep_(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(1, sampleRate)))),
      delay_(channels_ * (length_ - 1), 0.0f),
      held_(length_, 1.0),
      window_(length_, 1.0),
      windowSum_(static_cast<double>(length_)) {}

void PeakLimiter::Process(std::span<float> samples) {
  const size_t frames = samples.size() / channels_;
  const size_t delayFrames = length_ - 1;
  for (size_t f = 0; f < frames; ++f) {
    float* frame = samples.data() + f * channels_;
    float peak = 0;
    for (size_t c = 0; c < channels_; ++c) peak = std::max(peak, std::fabs(frame[c]));
    const double wanted = peak > kCeiling ? kCeiling / static_cast<double>(peak) : 1.0;
    released_ = std::min(wanted, released_ + (1.0 - released_) * releaseStep_);

    const size_t slot = at_ % length_;
    held_[slot] = released_;
    const double least = *std::min_element(held_.begin(), held_.end());
    windowSum_ += least - window_[slot];
    window_[slot] = least;
    const double gain = std::min(1.0, windowSum_ / static_cast<double>(length_));

    // Swap the frame with the one that came in delayFrames ago, limited.
    float* delayed = delay_.data() + (at_ % delayFrames) * channels_;
    for (size_t c = 0; c < channels_; ++c) {
      const float out = static_cast<float>(delayed[c] * gain);
      delayed[c] = frame[c];
      // The bound holds but for the rounding of the running sum; this keeps it exact.
      frame[c] = std::clamp(out, -kCeiling, kCeiling);
    }
    at_ += 1;
    if (at_ == length_ * delayFrames) at_ = 0;  // keeps both rings in step without overflow
  }
}

}  // namespace platform
