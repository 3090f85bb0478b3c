// The angles of play: atan2, sine and cosine of the game's own, so a game gives the same bits on
// every C library and processor. C libraries pick among builds of these per processor (with or
// without FMA) and replace them between releases, and a replay recorded on one system must verify
// on another. Only +, -, *, / and sqrt in a fixed order (each exactly rounded by IEEE 754), in
// double precision; the float versions round that once to float, which gives the correctly
// rounded result but in rare cases right at a halfway point.
#pragma once

namespace playmath {

// The angle of (x, y) in radians, -pi..pi, with the C standard's results for zeros, infinities
// and NaN.
double Atan2(double y, double x);
float Atan2(float y, float x);

// Sine and cosine of an angle in radians. Exact reduction for |x| below about 1.6 million; beyond
// that still the same bits everywhere, but not accurate (play never goes there).
float Sin(float x);
float Cos(float x);

}  // namespace playmath
