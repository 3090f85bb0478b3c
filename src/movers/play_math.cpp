// atan2, sine and cosine for play in plain double arithmetic: the argument reduced by a three-part
// pi/2, then Taylor series on a small interval. Built without contraction into fused multiply-adds
// (CMakeLists.txt), so a compiler flag or processor cannot change a bit.
#include "movers/play_math.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace playmath {
namespace {

// pi, pi/2 and pi/4 as the nearest double and the rest.
constexpr double kPi = 0x1.921fb54442d18p+1, kPiLow = 1.2246467991473532e-16;
constexpr double kHalfPi = 0x1.921fb54442d18p+0, kHalfPiLow = 6.123233995736766e-17;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1, kQuarterPiLow = 3.061616997868383e-17;
constexpr double kTanEighthPi = 0x1.a827999fcef32p-2;  // sqrt(2) - 1
// pi/2 = kReduce1 + kReduce2 + kReduce3: the first two have 33 bits, so k times them is exact for
// |k| below 2^20.
constexpr double kReduce1 = 0x1.921fb544p+0, kReduce2 = 0x1.0b4611a6p-34,
                 kReduce3 = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kExactReduction = 0x1p+20;  // quarter turns up to which the reduction is exact

constexpr double Factorial(int n) { return n <= 1 ? 1.0 : n * Factorial(n - 1); }

// The Taylor coefficients of sine and cosine: (-1)^(n/2 + 1) / n!, so +1/2!, +1/3!, -1/4!, -1/5!...
constexpr std::array<double, 19> kCoefficients = [] {
  std::array<double, 19> c{};
  for (int n = 0; n < 19; ++n) c[size_t(n)] = ((n / 2) % 2 == 1 ? 1.0 : -1.0) / Factorial(n);
  return c;
}();

// The series in r^2 by Horner's rule, from the term of r^top down to that of r^2 or r^3.
double Series(double r2, int top) {
  double p = kCoefficients[size_t(top)];
  for (int n = top - 2; n >= 2; n -= 2) p = kCoefficients[size_t(n)] + r2 * p;
  return p;
}

// sin r for |r| <= pi/4 (a hair more): the terms up to r^17; the next is below 2^-62 of the result.
double SinNear(double r) {
  const double r2 = r * r;
  return r - r * r2 * Series(r2, 17);
}

// cos r for |r| <= pi/4: the terms up to r^18.
double CosNear(double r) {
  const double r2 = r * r;
  return 1.0 - r2 * Series(r2, 18);
}

// x = r + quarter * pi/2 with |r| <= pi/4 (beyond kExactReduction quarter turns, x is first
// brought into range by a remainder of 2 pi, exact in itself but with pi rounded).
double Reduce(double x, int& quarter) {
  if (std::fabs(x) > kExactReduction * kHalfPi) x = std::fmod(x, 4 * kHalfPi);
  const double k = std::floor(x * kTwoOverPi + 0.5);
  quarter = static_cast<int>(static_cast<int64_t>(k) & 3);
  return ((x - k * kReduce1) - k * kReduce2) - k * kReduce3;
}

// atan v for |v| <= 0.2: the terms up to v^25; the next is below 2^-60 of the result.
double AtanNear(double v) {
  const double v2 = v * v;
  double p = 1.0 / 25;
  for (int n = 23; n >= 3; n -= 2) p = (n % 4 == 1 ? 1.0 : -1.0) / n + v2 * p;
  return v + v * v2 * p;
}

// atan t for 0 <= t <= 1: above tan(pi/8) as pi/4 + atan((t - 1) / (t + 1)); the argument then
// halved by atan u = 2 atan(u / (1 + sqrt(1 + u^2))).
double AtanUnit(double t) {
  double base = 0, baseLow = 0, u = t;
  if (t > kTanEighthPi) {
    base = kQuarterPi;
    baseLow = kQuarterPiLow;
    u = (t - 1) / (t + 1);
  }
  const double v = u / (1 + std::sqrt(1 + u * u));
  return base + (2 * AtanNear(v) + baseLow);
}

}  // namespace

double Atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const double ay = std::fabs(y), ax = std::fabs(x);
  double angle;  // in 0..pi, for |y|
  if (ay == 0) {
    angle = std::signbit(x) ? kPi : 0;
  } else if (std::isinf(ay)) {
    angle = std::isinf(ax) ? (std::signbit(x) ? 3 * kQuarterPi : kQuarterPi) : kHalfPi;
  } else if (std::isinf(ax)) {
    angle = std::signbit(x) ? kPi : 0;
  } else if (ax == 0) {
    angle = kHalfPi;
  } else {
    if (ay <= ax) {
      angle = AtanUnit(ay / ax);
    } else {
      angle = kHalfPi - AtanUnit(ax / ay) + kHalfPiLow;
    }
    if (std::signbit(x)) angle = kPi - angle + kPiLow;
  }
  return std::signbit(y) ? -angle : angle;
}

float Atan2(float y, float x) {
  return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x)));
}

float Sin(float x) {
  if (!std::isfinite(x)) return x - x;
  if (x == 0) return x;  // keeps the sign of zero
  int quarter = 0;
  const double r = Reduce(x, quarter);
  const double s = (quarter & 1) ? CosNear(r) : SinNear(r);
  return static_cast<float>(quarter & 2 ? -s : s);
}

float Cos(float x) {
  if (!std::isfinite(x)) return x - x;
  int quarter = 0;
  const double r = Reduce(x, quarter);
  const double c = (quarter & 1) ? SinNear(r) : CosNear(r);
  return static_cast<float>((quarter + 1) & 2 ? -c : c);
}

}  // namespace playmath
