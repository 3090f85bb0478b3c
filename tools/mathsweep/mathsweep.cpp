// Sweeps the C library's atan2f, sinf, cosf and atan2 against the game's own (movers/play_math)
// over the arguments play gives them and dense ranges around those, to show whether the C
// library's results depend on its release or on the processor. Prints per sweep a hash of the
// game's own results (the same everywhere if they are portable), the calls where the C library
// differs from them, and how often each differs from a long double reference rounded to float.
// scripts/check-debian runs it on both sides of the check, plain and with FMA masked.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "movers/play_math.h"

namespace {

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }
uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }
float FromBits(uint32_t b) { return std::bit_cast<float>(b); }

struct Tally {
  const char* name;
  uint64_t calls = 0, ownWrong = 0, libcWrong = 0, libcDiffers = 0;
  uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a over the game's own results
  void Own(uint64_t bits) {
    for (int i = 0; i < 8; ++i) {
      hash ^= (bits >> (8 * i)) & 0xff;
      hash *= 0x100000001b3u;
    }
  }
  void Print() const {
    std::printf("own %s %016llx\n", name, static_cast<unsigned long long>(hash));
    std::printf(
        "summary %-14s calls %10llu  differing from the game's own %8llu  off the reference:"
        " C library %8llu, game's own %6llu\n",
        name, static_cast<unsigned long long>(calls), static_cast<unsigned long long>(libcDiffers),
        static_cast<unsigned long long>(libcWrong), static_cast<unsigned long long>(ownWrong));
  }
};

// The C library's float functions through volatile pointers, so the compiler folds nothing.
float (*volatile libcAtan2f)(float, float) = atan2f;
float (*volatile libcSinf)(float) = sinf;
float (*volatile libcCosf)(float) = cosf;
double (*volatile libcAtan2)(double, double) = atan2;

void Atan2f(Tally& t, float y, float x) {
  const float own = playmath::Atan2(y, x), libc = libcAtan2f(y, x);
  const float reference = static_cast<float>(atan2l(y, x));
  ++t.calls;
  t.Own(Bits(own));
  if (Bits(own) != Bits(reference)) ++t.ownWrong;
  if (Bits(libc) != Bits(reference)) ++t.libcWrong;
  if (Bits(libc) != Bits(own)) {
    ++t.libcDiffers;
    std::printf("diff %s %a %a %08x\n", t.name, y, x, Bits(libc));
  }
}

void SinCos(Tally& sin, Tally& cos, float x) {
  const float ownSin = playmath::Sin(x), ownCos = playmath::Cos(x);
  const float libcSin = libcSinf(x), libcCos = libcCosf(x);
  const float refSin = static_cast<float>(sinl(x)), refCos = static_cast<float>(cosl(x));
  ++sin.calls;
  ++cos.calls;
  sin.Own(Bits(ownSin));
  cos.Own(Bits(ownCos));
  if (Bits(ownSin) != Bits(refSin)) ++sin.ownWrong;
  if (Bits(ownCos) != Bits(refCos)) ++cos.ownWrong;
  if (Bits(libcSin) != Bits(refSin)) ++sin.libcWrong;
  if (Bits(libcCos) != Bits(refCos)) ++cos.libcWrong;
  if (Bits(libcSin) != Bits(ownSin)) {
    ++sin.libcDiffers;
    std::printf("diff %s %a %08x\n", sin.name, x, Bits(libcSin));
  }
  if (Bits(libcCos) != Bits(ownCos)) {
    ++cos.libcDiffers;
    std::printf("diff %s %a %08x\n", cos.name, x, Bits(libcCos));
  }
}

uint64_t state = 0x2545f4914f6cdd1du;
uint32_t Next() {  // xorshift64*
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return static_cast<uint32_t>((state * 0x2545f4914f6cdd1du) >> 32);
}
// A random float of either sign with magnitude 2^-8 .. 2^11.
float RandomFloat() {
  const uint32_t r = Next();
  const uint32_t exponent = 127 - 8 + (r >> 8) % 19;
  return FromBits((r & 0x80u) << 24 | exponent << 23 | (Next() & 0x7fffffu));
}

}  // namespace

int main() {
  // Whole-pixel differences and velocities in tenths.
  Tally grid{"atan2f-whole"};
  for (int y = -320; y <= 320; ++y) {
    for (int x = -320; x <= 320; ++x) Atan2f(grid, static_cast<float>(y), static_cast<float>(x));
  }
  // Positions in tenths of a pixel.
  Tally tenths{"atan2f-tenths"};
  for (int i = -1500; i <= 1500; i += 3) {
    for (int j = -1500; j <= 1500; j += 3) {
      Atan2f(tenths, static_cast<float>(i) / 10, static_cast<float>(j) / 10);
    }
  }
  Tally random{"atan2f-random"};
  for (int i = 0; i < 4000000; ++i) {
    const float y = RandomFloat();
    Atan2f(random, y, RandomFloat());
  }
  // Every 11th float from 0 to 8 and every 101st from 0 to -8: the headings of play and the
  // heading plus or minus a quarter turn.
  Tally sin{"sinf"}, cos{"cosf"};
  for (uint32_t b = 0; b <= Bits(8.0f); b += 11) SinCos(sin, cos, FromBits(b));
  for (uint32_t b = 0x80000000u; b <= Bits(-8.0f); b += 101) SinCos(sin, cos, FromBits(b));
  // The laser heading: trunc(1000 atan2(vy, vx)) in double for velocities in tenths.
  Tally heading{"atan2-heading"};
  for (int vy = -1000; vy <= 1000; ++vy) {
    for (int vx = -1000; vx <= 1000; ++vx) {
      const double own = playmath::Atan2(static_cast<double>(vy), static_cast<double>(vx));
      const double libc = libcAtan2(vy, vx);
      const double reference = static_cast<double>(atan2l(vy, vx));
      ++heading.calls;
      heading.Own(Bits(own));
      if (Bits(own) != Bits(reference)) ++heading.ownWrong;
      if (Bits(libc) != Bits(reference)) ++heading.libcWrong;
      const auto ownAngle = static_cast<int16_t>(1000.0 * own);
      const auto libcAngle = static_cast<int16_t>(1000.0 * libc);
      if (ownAngle != libcAngle) {
        ++heading.libcDiffers;
        std::printf("diff %s %d %d %d\n", heading.name, vy, vx, libcAngle);
      }
    }
  }
  for (const Tally* t : {&grid, &tenths, &random, &sin, &cos, &heading}) t->Print();
  return 0;
}
