// A token bucket per client address: `perSecond` tokens a second up to `burst`. Addresses not
// seen for a while are forgotten, so the table stays small.
#pragma once

#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>

namespace board {

class RateLimiter {
 public:
  RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}
  bool Enabled() const { return perSecond_ > 0; }
  // Takes a token for `address`: 0 when granted, else the whole seconds until one is there.
  int Take(const std::string& address) {
    if (!Enabled()) return 0;
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    if (buckets_.size() > kForgetAbove) {
      std::erase_if(buckets_, [&](const auto& b) { return now - b.second.last > kForgetAfter; });
    }
    auto [it, added] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& b = it->second;
    b.tokens = std::min(
        burst_, b.tokens + perSecond_ * std::chrono::duration<double>(now - b.last).count());
    b.last = now;
    if (b.tokens >= 1) {
      b.tokens -= 1;
      return 0;
    }
    return static_cast<int>(std::ceil((1 - b.tokens) / perSecond_));
  }

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point last;
  };
  static constexpr size_t kForgetAbove = 10000;
  static constexpr std::chrono::minutes kForgetAfter{10};
  double perSecond_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace board
