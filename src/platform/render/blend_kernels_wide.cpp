// AVX2 row kernels: the four-pixel SSE2 kernels of blend_kernels.cpp widened to eight pixels. AVX2
// unpacks and packs within each 128-bit half, so the pixels come back in the order they went in
// and every lane computes what the SSE2 kernel computes for its pixel.
// This file is compiled for AVX2 (see CMakeLists.txt): it must use no inline function from a
// shared header, whose one kept copy could otherwise be this file's AVX2 one.
#include "platform/render/blend_kernels_wide.h"

#include "platform/render/image_rows.h"

#if defined(__x86_64__) && defined(__AVX2__)
#include <immintrin.h>
#define ZANDRELLE_WIDE_KERNELS 1
#endif

namespace platform::wide {

#if defined(ZANDRELLE_WIDE_KERNELS)

namespace {

constexpr int kAlphaMask = int(0xFF000000u);

// Sixteen 16-bit lanes, each divided by 255 with rounding (lanes hold at most 255 * 255).
inline __m256i Div255x16(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}
// The alpha lane of each of the four pixels in x copied to all four of its lanes.
inline __m256i SpreadAlpha(__m256i x) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF);
}

// Byte shuffles that put the alpha byte of the first two (SpreadLo) or last two (SpreadHi)
// pixels of each 128-bit half into the four 16-bit lanes that unpacking gives each of them.
inline __m256i SpreadLo() {
  return _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1,  //
                          3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
}
inline __m256i SpreadHi() {
  return _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1,  //
                          11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
}

template <bool masked>
inline __m256i Load(const uint32_t* p, __m256i mask) {
  return masked ? _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask)
                : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
template <bool masked>
inline void Store(uint32_t* p, __m256i value, __m256i mask) {
  if (masked) {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), mask, value);
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), value);
  }
}
// The first n (0-7) of eight lanes set.
inline __m256i TailMask(int n) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

template <BlendOp op, bool scale, bool forceAlpha>
struct Blend8 {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alpha = _mm256_set1_epi32(kAlphaMask);
  const __m256i all255 = _mm256_set1_epi16(255);
  const __m256i factors;

  // The four factors lie in memory as the four channels of a pixel's lanes (b, g, r, a), so one
  // 64-bit broadcast sets every pixel's lanes (building them lane by lane went through the stack).
  explicit Blend8(const BlendFactors& f) : factors(_mm256_set1_epi64x(FactorLanes(f))) {}

  static long long FactorLanes(const BlendFactors& f) {
    static_assert(sizeof(BlendFactors) == sizeof(long long));
    long long lanes;
    __builtin_memcpy(&lanes, &f, sizeof lanes);
    return lanes;
  }

  // Blends the eight source pixels s into dst. With `masked`, only the lanes set in mask are read
  // and written (the last pixels of a row); the other lanes of s are zero, fully transparent.
  template <bool masked>
  void Blend(uint32_t* dst, __m256i s, __m256i mask) const {
    if (forceAlpha) s = _mm256_or_si256(s, alpha);
    if (op == BlendOp::kOver && !forceAlpha) {
      // One test against the alpha bytes tells both: none set (all eight transparent), or
      // every bit of them set (all eight opaque).
      if (_mm256_testz_si256(s, alpha)) return;
      if (!scale && !masked && _mm256_testc_si256(s, alpha)) {
        Store<masked>(dst, s, mask);
        return;
      }
    }
    if ((op == BlendOp::kAdd || op == BlendOp::kSub) && scale && _mm256_testz_si256(s, s)) return;
    if (op == BlendOp::kOver && !scale && !forceAlpha) {
      // The source as it is over the destination scaled by 255 - alpha: that inverse comes
      // straight from the source's alpha bytes (inverted, then spread to the 16-bit lanes of
      // their pixel's channels), and the source is added to the packed result with saturation,
      // which gives what packing the 16-bit sums gives.
      const __m256i d = Load<masked>(dst, mask);
      const __m256i inverse = _mm256_xor_si256(s, _mm256_set1_epi32(-1));
      const __m256i invLo = _mm256_shuffle_epi8(inverse, SpreadLo());
      const __m256i invHi = _mm256_shuffle_epi8(inverse, SpreadHi());
      const __m256i lo = Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), invLo));
      const __m256i hi = Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), invHi));
      const __m256i result = _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), s);
      Store<masked>(dst, _mm256_or_si256(result, alpha), mask);
      return;
    }
    __m256i lo = _mm256_unpacklo_epi8(s, zero), hi = _mm256_unpackhi_epi8(s, zero);
    if (scale) {
      lo = Div255x16(_mm256_mullo_epi16(lo, factors));
      hi = Div255x16(_mm256_mullo_epi16(hi, factors));
    }
    __m256i result;
    if (op == BlendOp::kCopy) {
      result = _mm256_packus_epi16(lo, hi);
    } else if (op == BlendOp::kOver) {
      const __m256i d = Load<masked>(dst, mask);
      const __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
      const __m256i invLo = _mm256_sub_epi16(all255, SpreadAlpha(lo));
      const __m256i invHi = _mm256_sub_epi16(all255, SpreadAlpha(hi));
      lo = _mm256_add_epi16(lo, Div255x16(_mm256_mullo_epi16(dlo, invLo)));
      hi = _mm256_add_epi16(hi, Div255x16(_mm256_mullo_epi16(dhi, invHi)));
      result = _mm256_packus_epi16(lo, hi);
    } else {
      const __m256i d = Load<masked>(dst, mask);
      const __m256i source = scale ? _mm256_packus_epi16(lo, hi) : s;
      result = op == BlendOp::kAdd ? _mm256_adds_epu8(d, source) : _mm256_subs_epu8(d, source);
    }
    Store<masked>(dst, _mm256_or_si256(result, alpha), mask);
  }
};

// One row of count source pixels through a blend set up beforehand.
template <typename Blend>
inline void BlendPixels(const Blend& blend, uint32_t* dst, const uint32_t* src, int count) {
  const __m256i none = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= count; i += 8)
    blend.template Blend<false>(dst + i, Load<false>(src + i, none), none);
  if (i < count) {
    const __m256i mask = TailMask(count - i);
    blend.template Blend<true>(dst + i, Load<true>(src + i, mask), mask);
  }
}

// count pixels copied as they are.
inline void CopyPixels(uint32_t* dst, const uint32_t* src, int count) {
  const __m256i none = _mm256_setzero_si256();
  int i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i a = Load<false>(src + i, none), b = Load<false>(src + i + 8, none);
    const __m256i c = Load<false>(src + i + 16, none), d = Load<false>(src + i + 24, none);
    Store<false>(dst + i, a, none);
    Store<false>(dst + i + 8, b, none);
    Store<false>(dst + i + 16, c, none);
    Store<false>(dst + i + 24, d, none);
  }
  for (; i + 8 <= count; i += 8) Store<false>(dst + i, Load<false>(src + i, none), none);
  if (i < count) {
    const __m256i mask = TailMask(count - i);
    Store<true>(dst + i, Load<true>(src + i, mask), mask);
  }
}

}  // namespace

bool Available() {
  __builtin_cpu_init();  // the answer may be asked for by a static initialiser, before main
  return __builtin_cpu_supports("avx2");
}

template <BlendOp op, bool scale, bool forceAlpha>
void BlendRow(uint32_t* dst, const uint32_t* src, int count, const BlendFactors& f) {
  BlendPixels(Blend8<op, scale, forceAlpha>(f), dst, src, count);
}

template <BlendOp op, bool scale, bool forceAlpha>
void BlendImage(const ImageRows& block, const BlendFactors& f) {
  const Blend8<op, scale, forceAlpha> blend(f);
  ForEachImageRow(block, [&blend](uint32_t* dst, const uint32_t* src, int count) {
    BlendPixels(blend, dst, src, count);
  });
}

void CopyImageRows(const ImageRows& block, const BlendFactors&) {
  ForEachImageRow(block, CopyPixels);
}

// One colour into eight framebuffer pixels, with its constants set up once per row.
template <BlendOp op>
struct Fill8 {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alpha = _mm256_set1_epi32(kAlphaMask);
  const __m256i source;
  const __m256i sourceWide;
  const __m256i inverse;

  explicit Fill8(const FillColour& c)
      : source(_mm256_set1_epi32(int(c.pixel))),
        sourceWide(_mm256_unpacklo_epi8(source, zero)),
        inverse(_mm256_set1_epi16(short(c.inverseAlpha))) {}

  template <bool masked>
  void Blend(uint32_t* dst, __m256i mask) const {
    const __m256i d = Load<masked>(dst, mask);
    __m256i result;
    if (op == BlendOp::kOver) {
      const __m256i lo = _mm256_add_epi16(
          sourceWide, Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inverse)));
      const __m256i hi = _mm256_add_epi16(
          sourceWide, Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inverse)));
      result = _mm256_packus_epi16(lo, hi);
    } else {
      result = op == BlendOp::kAdd ? _mm256_adds_epu8(d, source) : _mm256_subs_epu8(d, source);
    }
    Store<masked>(dst, _mm256_or_si256(result, alpha), mask);
  }
};

// Eight consecutive samples of a walk, gathered one group after the other.
struct Gather8 {
  const int* base;
  __m256i pitches, us, vs, stepU, stepV;

  explicit Gather8(const TextureWalk& w)
      : base(reinterpret_cast<const int*>(w.base)),
        pitches(_mm256_set1_epi32(w.pitch)),
        us(_mm256_add_epi32(_mm256_set1_epi32(w.u), Lanes(w.du))),
        vs(_mm256_add_epi32(_mm256_set1_epi32(w.v), Lanes(w.dv))),
        stepU(_mm256_set1_epi32(int(8 * uint32_t(w.du)))),
        stepV(_mm256_set1_epi32(int(8 * uint32_t(w.dv)))) {}
  // (0, step, ..., 7 step), wrapping as unsigned like the four-pixel walk.
  static __m256i Lanes(int32_t step) {
    return _mm256_mullo_epi32(_mm256_set1_epi32(step), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }
  // Lane offsets of the group's samples from base: row * pitch + column.
  __m256i Offsets() const {
    return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vs, 16), pitches),
                            _mm256_srli_epi32(us, 16));
  }
  void Step() {
    us = _mm256_add_epi32(us, stepU);
    vs = _mm256_add_epi32(vs, stepV);
  }
  // The group's eight pixels; then steps to the next group.
  __m256i Next() {
    const __m256i pixels = _mm256_i32gather_epi32(base, Offsets(), 4);
    Step();
    return pixels;
  }
  // Only the lanes set in mask, the others zero (their samples may lie outside the picture).
  __m256i NextMasked(__m256i mask) {
    const __m256i pixels =
        _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, Offsets(), mask, 4);
    Step();
    return pixels;
  }
};

template <BlendOp op, bool scale, bool forceAlpha>
void WalkRow(uint32_t* dst, const TextureWalk& w, int count, const BlendFactors& f) {
  // A plain copy stores the samples as they are (the blend would give the same, with more work).
  constexpr bool plain = op == BlendOp::kCopy && !scale && !forceAlpha;
  const Blend8<op, scale, forceAlpha> blend(f);
  const __m256i none = _mm256_setzero_si256();
  Gather8 samples(w);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    if (plain) {
      Store<false>(dst + i, samples.Next(), none);
    } else {
      blend.template Blend<false>(dst + i, samples.Next(), none);
    }
  }
  if (i < count) {
    const __m256i mask = TailMask(count - i);
    if (plain) {
      Store<true>(dst + i, samples.NextMasked(mask), mask);
    } else {
      blend.template Blend<true>(dst + i, samples.NextMasked(mask), mask);
    }
  }
}

template <BlendOp op>
void FillRow(uint32_t* dst, int count, const FillColour& c) {
  const Fill8<op> fill(c);
  int i = 0;
  for (; i + 8 <= count; i += 8) fill.template Blend<false>(dst + i, fill.zero);
  if (i < count) fill.template Blend<true>(dst + i, TailMask(count - i));
}

#else  // not built for AVX2: never Available(), never called

bool Available() { return false; }

template <BlendOp op, bool scale, bool forceAlpha>
void BlendRow(uint32_t*, const uint32_t*, int, const BlendFactors&) {}

template <BlendOp op, bool scale, bool forceAlpha>
void WalkRow(uint32_t*, const TextureWalk&, int, const BlendFactors&) {}

template <BlendOp op>
void FillRow(uint32_t*, int, const FillColour&) {}

template <BlendOp op, bool scale, bool forceAlpha>
void BlendImage(const ImageRows&, const BlendFactors&) {}

void CopyImageRows(const ImageRows&, const BlendFactors&) {}

#endif

// Every kernel the renderer may pick.
#define ZANDRELLE_BLEND_ROWS(op, scale, forceAlpha)                                \
  template void BlendRow<op, scale, forceAlpha>(uint32_t*, const uint32_t*, int,   \
                                                const BlendFactors&);              \
  template void WalkRow<op, scale, forceAlpha>(uint32_t*, const TextureWalk&, int, \
                                               const BlendFactors&);
#define ZANDRELLE_BLEND_OP(op)           \
  ZANDRELLE_BLEND_ROWS(op, false, false) \
  ZANDRELLE_BLEND_ROWS(op, false, true)  \
  ZANDRELLE_BLEND_ROWS(op, true, false)  \
  ZANDRELLE_BLEND_ROWS(op, true, true)
ZANDRELLE_BLEND_OP(BlendOp::kCopy)
ZANDRELLE_BLEND_OP(BlendOp::kOver)
ZANDRELLE_BLEND_OP(BlendOp::kAdd)
ZANDRELLE_BLEND_OP(BlendOp::kSub)
#undef ZANDRELLE_BLEND_OP
#undef ZANDRELLE_BLEND_ROWS
#define ZANDRELLE_BLEND_IMAGES(op)                                                   \
  template void BlendImage<op, false, false>(const ImageRows&, const BlendFactors&); \
  template void BlendImage<op, false, true>(const ImageRows&, const BlendFactors&);  \
  template void BlendImage<op, true, false>(const ImageRows&, const BlendFactors&);  \
  template void BlendImage<op, true, true>(const ImageRows&, const BlendFactors&);
ZANDRELLE_BLEND_IMAGES(BlendOp::kCopy)
ZANDRELLE_BLEND_IMAGES(BlendOp::kOver)
ZANDRELLE_BLEND_IMAGES(BlendOp::kAdd)
ZANDRELLE_BLEND_IMAGES(BlendOp::kSub)
#undef ZANDRELLE_BLEND_IMAGES
template void FillRow<BlendOp::kOver>(uint32_t*, int, const FillColour&);
template void FillRow<BlendOp::kAdd>(uint32_t*, int, const FillColour&);
template void FillRow<BlendOp::kSub>(uint32_t*, int, const FillColour&);

}  // namespace platform::wide
