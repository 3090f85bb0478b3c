// Row kernels of the software renderer, SSE2 four pixels at a time with a scalar tail that computes
// exactly the same values (one rounding rule, x / 255 to nearest, everywhere). Sources are
// premultiplied, so alpha, additive and subtractive blending need no division by alpha, and a fully
// transparent source pixel contributes nothing in every mode. The framebuffer stays opaque.
#include "platform/render/blend_kernels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/render/blend_kernels_avx512.h"
#include "platform/render/blend_kernels_wide.h"
#include "platform/render/image_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

constexpr uint32_t kAlphaMask = 0xFF000000u;

// x / 255 rounded to nearest, exact for 0 <= x <= 255 * 255.
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

using Op = BlendOp;

template <Op op, bool scale, bool forceAlpha>
inline uint32_t BlendPixel(uint32_t d, uint32_t s, const BlendFactors& f) {
  if (forceAlpha) s |= kAlphaMask;
  uint32_t sa = s >> 24, sr = (s >> 16) & 255, sg = (s >> 8) & 255, sb = s & 255;
  if (scale) {
    sa = Div255(sa * f.a);
    sr = Div255(sr * f.r);
    sg = Div255(sg * f.g);
    sb = Div255(sb * f.b);
  }
  const uint32_t dr = (d >> 16) & 255, dg = (d >> 8) & 255, db = d & 255;
  uint32_t r = sr, g = sg, b = sb;
  if (op == Op::kOver) {
    const uint32_t inv = 255 - sa;
    r = std::min(255u, sr + Div255(dr * inv));
    g = std::min(255u, sg + Div255(dg * inv));
    b = std::min(255u, sb + Div255(db * inv));
  } else if (op == Op::kAdd) {
    r = std::min(255u, dr + sr);
    g = std::min(255u, dg + sg);
    b = std::min(255u, db + sb);
  } else if (op == Op::kSub) {
    r = dr > sr ? dr - sr : 0;
    g = dg > sg ? dg - sg : 0;
    b = db > sb ? db - sb : 0;
  }
  return kAlphaMask | r << 16 | g << 8 | b;
}

#if defined(__SSE2__)
// Eight 16-bit lanes, each divided by 255 with rounding (lanes hold at most 255 * 255):
// ((x + 128) * 257) >> 16 equals Div255 exactly.
inline __m128i Div255x8(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}
// The alpha lane of each of the two pixels in x copied to all four of its lanes.
inline __m128i SpreadAlpha(__m128i x) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF);
}
#endif

#if defined(__SSE2__)
// One blend of four source pixels into four framebuffer pixels, with its constants set up once
// per row. The scalar BlendPixel gives the same values one pixel at a time.
template <Op op, bool scale, bool forceAlpha>
struct Blend4 {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi32(int(kAlphaMask));
  const __m128i all255 = _mm_set1_epi16(255);
  const __m128i factors;

  // The four factors lie in memory as the four channels of a pixel's lanes (b, g, r, a), so one
  // 64-bit broadcast sets both pixels' lanes (building them lane by lane went through the stack).
  explicit Blend4(const BlendFactors& f) : factors(_mm_set1_epi64x(FactorLanes(f))) {}

  static long long FactorLanes(const BlendFactors& f) {
    static_assert(sizeof(BlendFactors) == sizeof(long long));
    long long lanes;
    std::memcpy(&lanes, &f, sizeof lanes);
    return lanes;
  }

  void operator()(uint32_t* dst, __m128i s) const {
    __m128i* out = reinterpret_cast<__m128i*>(dst);
    if (forceAlpha) s = _mm_or_si128(s, alpha);
    if (op == Op::kOver && !forceAlpha) {
      const __m128i sourceAlpha = _mm_and_si128(s, alpha);
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(sourceAlpha, zero)) == 0xFFFF) return;
      if (!scale && _mm_movemask_epi8(_mm_cmpeq_epi32(sourceAlpha, alpha)) == 0xFFFF) {
        _mm_storeu_si128(out, s);
        return;
      }
    }
    if ((op == Op::kAdd || op == Op::kSub) && scale &&
        _mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) {
      return;
    }
    __m128i lo = _mm_unpacklo_epi8(s, zero), hi = _mm_unpackhi_epi8(s, zero);
    if (scale) {
      lo = Div255x8(_mm_mullo_epi16(lo, factors));
      hi = Div255x8(_mm_mullo_epi16(hi, factors));
    }
    __m128i result;
    if (op == Op::kCopy) {
      result = _mm_packus_epi16(lo, hi);
    } else if (op == Op::kOver) {
      const __m128i d = _mm_loadu_si128(out);
      const __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
      const __m128i invLo = _mm_sub_epi16(all255, SpreadAlpha(lo));
      const __m128i invHi = _mm_sub_epi16(all255, SpreadAlpha(hi));
      lo = _mm_add_epi16(lo, Div255x8(_mm_mullo_epi16(dlo, invLo)));
      hi = _mm_add_epi16(hi, Div255x8(_mm_mullo_epi16(dhi, invHi)));
      result = _mm_packus_epi16(lo, hi);
    } else {
      const __m128i d = _mm_loadu_si128(out);
      const __m128i source = scale ? _mm_packus_epi16(lo, hi) : s;
      result = op == Op::kAdd ? _mm_adds_epu8(d, source) : _mm_subs_epu8(d, source);
    }
    _mm_storeu_si128(out, _mm_or_si128(result, alpha));
  }
};
#endif

template <Op op, bool scale, bool forceAlpha>
void BlendRow(uint32_t* dst, const uint32_t* src, int count, const BlendFactors& f) {
  int i = 0;
#if defined(__SSE2__)
  const Blend4<op, scale, forceAlpha> blend(f);
  for (; i + 4 <= count; i += 4) {
    blend(dst + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
  }
#endif
  for (; i < count; ++i) dst[i] = BlendPixel<op, scale, forceAlpha>(dst[i], src[i], f);
}

template <Op op, bool scale, bool forceAlpha>
void BlendImage(const ImageRows& block, const BlendFactors& f) {
  ForEachImageRow(block, [&f](uint32_t* dst, const uint32_t* src, int count) {
    BlendRow<op, scale, forceAlpha>(dst, src, count, f);
  });
}

#if defined(__SSE2__)
// Four consecutive samples of a walk, gathered one group after the other.
struct Gather4 {
  const uint32_t* base;
  __m128i pitches, us, vs, stepU, stepV;

  explicit Gather4(const TextureWalk& w)
      : base(w.base),
        pitches(_mm_set1_epi32(w.pitch)),
        us(_mm_add_epi32(_mm_set1_epi32(w.u), Lanes(w.du))),
        vs(_mm_add_epi32(_mm_set1_epi32(w.v), Lanes(w.dv))),
        stepU(_mm_set1_epi32(int(4 * uint32_t(w.du)))),
        stepV(_mm_set1_epi32(int(4 * uint32_t(w.dv)))) {}
  // (0, step, 2 step, 3 step), wrapping as unsigned.
  static __m128i Lanes(int32_t step) {
    const __m128i one = _mm_set1_epi32(step);
    return _mm_add_epi32(_mm_add_epi32(_mm_slli_si128(one, 4), _mm_slli_si128(one, 8)),
                         _mm_slli_si128(one, 12));
  }
  // Moves the walk w on by `samples` samples.
  void Skip(const TextureWalk& w, uint32_t samples) {
    us = _mm_add_epi32(us, _mm_set1_epi32(int(samples * uint32_t(w.du))));
    vs = _mm_add_epi32(vs, _mm_set1_epi32(int(samples * uint32_t(w.dv))));
  }
  // The group's four pixels; then steps to the next group.
  __m128i Next() {
    // row * pitch + column per lane; SSE2 multiplies the even lanes, then the odd ones.
    const __m128i rows = _mm_srli_epi32(vs, 16);
    const __m128i even = _mm_mul_epu32(rows, pitches);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(rows, 32), pitches);
    const __m128i offsets =
        _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
    const __m128i index = _mm_add_epi32(offsets, _mm_srli_epi32(us, 16));
    const uint64_t first = uint64_t(_mm_cvtsi128_si64(index));
    const uint64_t second = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index)));
    us = _mm_add_epi32(us, stepU);
    vs = _mm_add_epi32(vs, stepV);
    return _mm_setr_epi32(int(base[uint32_t(first)]), int(base[first >> 32]),
                          int(base[uint32_t(second)]), int(base[second >> 32]));
  }
};
#endif

// A plain copy keeps the source pixels as they are (see CopyRow); every other kernel blends.
template <Op op, bool scale, bool forceAlpha>
constexpr bool kPlainCopy = op == Op::kCopy && !scale && !forceAlpha;

// BlendRow fed by a walk, with the same results. A row of four pixels or more ends on a group
// that overlaps the one before it (in place of the scalar tail, which gives the same values on
// the opaque framebuffer): that group is blended first, into a copy of the framebuffer pixels it
// covers, and stored last, so every pixel is still blended once from its old value.
template <Op op, bool scale, bool forceAlpha>
void WalkRow(uint32_t* dst, const TextureWalk& w, int count, const BlendFactors& f) {
  constexpr bool plain = kPlainCopy<op, scale, forceAlpha>;
#if defined(__SSE2__)
  if (count >= 4) {
    const Blend4<op, scale, forceAlpha> blend(f);
    alignas(16) uint32_t last[4];
    std::memcpy(last, dst + count - 4, sizeof(last));
    Gather4 samples(w);
    Gather4 tail = samples;
    tail.Skip(w, uint32_t(count - 4));
    if (plain) {
      _mm_store_si128(reinterpret_cast<__m128i*>(last), tail.Next());
    } else {
      blend(last, tail.Next());
    }
    for (int i = 0; i + 4 < count; i += 4) {
      if (plain) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), samples.Next());
      } else {
        blend(dst + i, samples.Next());
      }
    }
    std::memcpy(dst + count - 4, last, sizeof(last));
    return;
  }
#endif
  // Unsigned arithmetic: the walk may wrap where the caller's coordinates do not matter.
  uint32_t u = uint32_t(w.u), v = uint32_t(w.v);
  for (int i = 0; i < count; ++i, u += uint32_t(w.du), v += uint32_t(w.dv)) {
    const uint32_t s = w.base[(v >> 16) * uint32_t(w.pitch) + (u >> 16)];
    dst[i] = plain ? s : BlendPixel<op, scale, forceAlpha>(dst[i], s, f);
  }
}

void CopyRow(uint32_t* dst, const uint32_t* src, int count, const BlendFactors&) {
  std::memcpy(dst, src, size_t(count) * sizeof(uint32_t));
}

void CopyImageRows(const ImageRows& block, const BlendFactors& f) {
  ForEachImageRow(
      block, [&f](uint32_t* dst, const uint32_t* src, int count) { CopyRow(dst, src, count, f); });
}

// A block whose rows lie back to back in the framebuffer and in the picture (a full-width
// picture drawn across the whole width, as every frame's background) is one copy by the C
// library, whose copy of large blocks is tuned for each processor and beats the kernels' own
// loops; any other block goes row by row through `rows`, of the kernel width in use.
template <ImageKernel rows>
void CopyImage(const ImageRows& block, const BlendFactors& f) {
  if (!block.ranges && block.count == block.dstStride && block.count == block.srcStride) {
    std::memcpy(block.dst, block.src, size_t(block.rows) * size_t(block.count) * sizeof(uint32_t));
    return;
  }
  rows(block, f);
}

int WidestAvailable() { return avx512::Available() ? 16 : wide::Available() ? 8 : 4; }

// Pixels per step of the kernels in use: the widest the processor has, unless narrowed.
int kernelWidth = WidestAvailable();

template <Op op, bool scale, bool forceAlpha>
void Use(RowBlender& blender) {
  const bool eight = kernelWidth >= 8, sixteen = kernelWidth >= 16;
  if (kPlainCopy<op, scale, forceAlpha>) {
    blender.kernel = CopyRow;
    blender.image = sixteen ? CopyImage<avx512::CopyImageRows>
                    : eight ? CopyImage<wide::CopyImageRows>
                            : CopyImage<CopyImageRows>;
  } else {
    blender.kernel = sixteen ? avx512::BlendRow<op, scale, forceAlpha>
                     : eight ? wide::BlendRow<op, scale, forceAlpha>
                             : BlendRow<op, scale, forceAlpha>;
    blender.image = sixteen ? avx512::BlendImage<op, scale, forceAlpha>
                    : eight ? wide::BlendImage<op, scale, forceAlpha>
                            : BlendImage<op, scale, forceAlpha>;
  }
  blender.walk = sixteen ? avx512::WalkRow<op, scale, forceAlpha>
                 : eight ? wide::WalkRow<op, scale, forceAlpha>
                         : WalkRow<op, scale, forceAlpha>;
  blender.replaces = op == Op::kCopy;
}

template <Op op>
void PickScaled(RowBlender& blender, bool scale, bool forceAlpha) {
  if (scale && forceAlpha) {
    Use<op, true, true>(blender);
  } else if (scale) {
    Use<op, true, false>(blender);
  } else if (forceAlpha) {
    Use<op, false, true>(blender);
  } else {
    Use<op, false, false>(blender);
  }
}

// ---- Boxes of one colour ------------------------------------------------------------------------

void FillCopy(uint32_t* dst, int count, const FillColour& c) { std::fill_n(dst, count, c.pixel); }

template <Op op>
void FillRow(uint32_t* dst, int count, const FillColour& c) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi32(int(kAlphaMask));
  const __m128i source = _mm_set1_epi32(int(c.pixel));
  const __m128i sourceWide = _mm_unpacklo_epi8(source, zero);
  const __m128i inverse = _mm_set1_epi16(short(c.inverseAlpha));
  for (; i + 4 <= count; i += 4) {
    __m128i* out = reinterpret_cast<__m128i*>(dst + i);
    const __m128i d = _mm_loadu_si128(out);
    __m128i result;
    if (op == Op::kOver) {
      const __m128i lo =
          _mm_add_epi16(sourceWide, Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inverse)));
      const __m128i hi =
          _mm_add_epi16(sourceWide, Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inverse)));
      result = _mm_packus_epi16(lo, hi);
    } else {
      result = op == Op::kAdd ? _mm_adds_epu8(d, source) : _mm_subs_epu8(d, source);
    }
    _mm_storeu_si128(out, _mm_or_si128(result, alpha));
  }
#endif
  const BlendFactors identity;
  for (; i < count; ++i) dst[i] = BlendPixel<op, false, false>(dst[i], c.pixel, identity);
}

template <Op op>
FillKernel PickFill() {
  return kernelWidth >= 16  ? avx512::FillRow<op>
         : kernelWidth >= 8 ? wide::FillRow<op>
                            : FillRow<op>;
}

// Colour's RGB multiplied per channel by factors, as an opaque premultiplied pixel.
uint32_t Scale(uint32_t colour, const BlendFactors& f) {
  return kAlphaMask | Div255(((colour >> 16) & 255) * f.r) << 16 |
         Div255(((colour >> 8) & 255) * f.g) << 8 | Div255((colour & 255) * f.b);
}

// The factors for a mode: colour channels tint x strength, alpha the opacity in mode 1.
BlendFactors FactorsFor(int mode, int param, const std::array<int, 3>& tint) {
  const uint32_t strength = mode == 0 ? 255u : uint32_t(param);
  BlendFactors f;
  f.r = uint16_t(Div255(uint32_t(tint[0]) * strength));
  f.g = uint16_t(Div255(uint32_t(tint[1]) * strength));
  f.b = uint16_t(Div255(uint32_t(tint[2]) * strength));
  f.a = uint16_t(mode == 1 ? strength : 255u);
  return f;
}

bool IsIdentity(const BlendFactors& f) {
  return f.r == 255 && f.g == 255 && f.b == 255 && f.a == 255;
}

}  // namespace

int UseKernelWidth(int pixels) {
  const int widest = WidestAvailable();
  kernelWidth = pixels >= 16 && widest >= 16 ? 16 : pixels >= 8 && widest >= 8 ? 8 : 4;
  return kernelWidth;
}

RowBlender MakeRowBlender(int mode, int param, const std::array<int, 3>& tint, bool ignoreAlpha,
                          bool srcOpaque) {
  RowBlender blender;
  if (mode < 0 || mode > 3) mode = 0;
  if (mode != 0 && param <= 0) return blender;  // nothing reaches the screen
  blender.factors = FactorsFor(mode, std::min(param, 255), tint);
  const bool scale = !IsIdentity(blender.factors);
  // Alpha is forced only where it changes something: a picture that is not already opaque.
  const bool forceAlpha = ignoreAlpha && !srcOpaque;
  const bool opaque = ignoreAlpha || srcOpaque;
  switch (mode) {
    case 0:
    case 1:
      if (opaque && blender.factors.a == 255) {
        PickScaled<Op::kCopy>(blender, scale, forceAlpha);
      } else {
        PickScaled<Op::kOver>(blender, scale, forceAlpha);
      }
      break;
    case 2:
      PickScaled<Op::kAdd>(blender, scale, false);
      break;
    case 3:
      PickScaled<Op::kSub>(blender, scale, false);
      break;
  }
  return blender;
}

FillBlender MakeFillBlender(int mode, int param, const std::array<int, 3>& tint, uint32_t colour) {
  FillBlender blender;
  if (mode < 0 || mode > 3) mode = 0;
  if (mode != 0 && param <= 0) return blender;
  const BlendFactors f = FactorsFor(mode, std::min(param, 255), tint);
  const uint32_t scaled = Scale(colour, f);
  switch (mode) {
    case 0:
      blender.kernel = FillCopy;
      blender.replaces = true;
      blender.colour.pixel = scaled;
      break;
    case 1:
      // An opaque colour at opacity param: premultiplied, its alpha is param.
      blender.colour.pixel = (scaled & 0xFFFFFFu) | uint32_t(f.a) << 24;
      blender.colour.inverseAlpha = 255u - f.a;
      blender.kernel = f.a == 255 ? FillCopy : PickFill<Op::kOver>();
      blender.replaces = f.a == 255;
      break;
    case 2:
      blender.colour.pixel = scaled & 0xFFFFFFu;
      blender.kernel = PickFill<Op::kAdd>();
      break;
    case 3:
      blender.colour.pixel = scaled & 0xFFFFFFu;
      blender.kernel = PickFill<Op::kSub>();
      break;
  }
  return blender;
}

}  // namespace platform
