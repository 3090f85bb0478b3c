// AVX-512 row kernels: the eight-pixel kernels of blend_kernels_wide.cpp widened to sixteen pixels,
// for processors with AVX-512 F and BW. Unpacking and packing stay within each 128-bit quarter, so
// every lane computes what the four-pixel kernel computes for its pixel. A row's last pixels are
// read and written through a mask register: a short run (most sprite rows are one) is a single
// group, with none of the costly masked moves of AVX2.
// This file is compiled for AVX-512 (see CMakeLists.txt): it must use no inline function from a
// shared header, whose one kept copy could otherwise be this file's AVX-512 one.
#include "platform/render/blend_kernels_avx512.h"

#include "platform/render/image_rows.h"

#if defined(__x86_64__) && defined(__AVX512F__) && defined(__AVX512BW__)
#include <immintrin.h>
#define ZANDRELLE_AVX512_KERNELS 1
#endif

namespace platform::avx512 {

#if defined(ZANDRELLE_AVX512_KERNELS)

namespace {

constexpr int kAlphaMask = int(0xFF000000u);

// Thirty-two 16-bit lanes, each divided by 255 with rounding (lanes hold at most 255 * 255).
inline __m512i Div255x32(__m512i x) {
  return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}
// The alpha lane of each pixel in x (unpacked to 16-bit lanes) copied to all four of its lanes.
inline __m512i SpreadAlpha(__m512i x) {
  return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(x, 0xFF), 0xFF);
}
// Byte shuffles that put the alpha byte of the first two (SpreadLo) or last two (SpreadHi)
// pixels of each 128-bit quarter into the four 16-bit lanes that unpacking gives each of them:
// bytes 3, -1, 3, -1, 3, -1, 3, -1, 7, -1, ... and 11, -1, ..., 15, -1, as 32-bit lanes.
inline __m512i SpreadLo() {
  return _mm512_set4_epi32(int(0xFF07FF07u), int(0xFF07FF07u), int(0xFF03FF03u), int(0xFF03FF03u));
}
inline __m512i SpreadHi() {
  return _mm512_set4_epi32(int(0xFF0FFF0Fu), int(0xFF0FFF0Fu), int(0xFF0BFF0Bu), int(0xFF0BFF0Bu));
}

// Sixteen pixels, or only the lanes set in k (the others read as zero, and never written).
template <bool masked>
inline __m512i Load(const uint32_t* p, __mmask16 k) {
  return masked ? _mm512_maskz_loadu_epi32(k, p) : _mm512_loadu_si512(p);
}
template <bool masked>
inline void Store(uint32_t* p, __m512i value, __mmask16 k) {
  if (masked) {
    _mm512_mask_storeu_epi32(p, k, value);
  } else {
    _mm512_storeu_si512(p, value);
  }
}
// The first n (0-16) of sixteen lanes.
inline __mmask16 TailMask(int n) { return __mmask16((1u << n) - 1u); }

template <BlendOp op, bool scale, bool forceAlpha>
struct Blend16 {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i alpha = _mm512_set1_epi32(kAlphaMask);
  const __m512i all255 = _mm512_set1_epi16(255);
  const __m512i factors;

  // The four factors lie in memory as the four channels of a pixel's lanes (b, g, r, a), so one
  // 64-bit broadcast sets every pixel's lanes.
  explicit Blend16(const BlendFactors& f) : factors(_mm512_set1_epi64(FactorLanes(f))) {}

  static long long FactorLanes(const BlendFactors& f) {
    static_assert(sizeof(BlendFactors) == sizeof(long long));
    long long lanes;
    __builtin_memcpy(&lanes, &f, sizeof lanes);
    return lanes;
  }

  // Blends the sixteen source pixels s into dst. With `masked`, only the lanes set in k are
  // read and written (the last pixels of a row); the other lanes of s are zero, fully
  // transparent.
  template <bool masked>
  void Blend(uint32_t* dst, __m512i s, __mmask16 k) const {
    if (forceAlpha) s = _mm512_or_si512(s, alpha);
    if (op == BlendOp::kOver && !forceAlpha) {
      if (!scale) {
        // Every pixel written opaque: the source as it is. (A pixel is opaque when it is at least
        // 0xFF000000. A group with no visible pixel is not looked for: the runs of a picture leave
        // out its transparent stretches, and blending one, premultiplied, changes nothing.) The
        // last group of a row is always blended: most sprite rows are that one group, whether it
        // is opaque changes from row to row, and the mispredicted tests cost more than the blends
        // they saved. Blending an opaque pixel gives the source exactly.
        if (!masked) {
          const __mmask16 opaque = _mm512_cmpge_epu32_mask(s, alpha);
          if (_kortestc_mask16_u8(opaque, opaque)) {
            Store<false>(dst, s, k);
            return;
          }
        }
      } else {
        const __mmask16 visible = _mm512_test_epi32_mask(s, alpha);
        if (visible == 0) return;  // all transparent
      }
    }
    if ((op == BlendOp::kAdd || op == BlendOp::kSub) && scale &&
        _mm512_test_epi32_mask(s, s) == 0) {
      return;
    }
    if (op == BlendOp::kOver && !scale && !forceAlpha) {
      // The source as it is over the destination scaled by 255 - alpha (see the eight-pixel
      // kernel): the inverse straight from the source's alpha bytes, the source added after
      // packing with saturation.
      const __m512i d = Load<masked>(dst, k);
      // The inverse as a three-way logic operation on s alone (0x55: not the third). Written as
      // a xor with all ones, GCC makes it a logic operation that also reads its destination, and
      // that was the register holding the last group's result: every group then waited for the
      // one before, and blending ran at a quarter of its speed.
      const __m512i inverse = _mm512_ternarylogic_epi32(s, s, s, 0x55);
      const __m512i invLo = _mm512_shuffle_epi8(inverse, SpreadLo());
      const __m512i invHi = _mm512_shuffle_epi8(inverse, SpreadHi());
      const __m512i lo = Div255x32(_mm512_mullo_epi16(_mm512_unpacklo_epi8(d, zero), invLo));
      const __m512i hi = Div255x32(_mm512_mullo_epi16(_mm512_unpackhi_epi8(d, zero), invHi));
      const __m512i result = _mm512_adds_epu8(_mm512_packus_epi16(lo, hi), s);
      Store<masked>(dst, _mm512_or_si512(result, alpha), k);
      return;
    }
    __m512i lo = _mm512_unpacklo_epi8(s, zero), hi = _mm512_unpackhi_epi8(s, zero);
    if (scale) {
      lo = Div255x32(_mm512_mullo_epi16(lo, factors));
      hi = Div255x32(_mm512_mullo_epi16(hi, factors));
    }
    __m512i result;
    if (op == BlendOp::kCopy) {
      result = _mm512_packus_epi16(lo, hi);
    } else if (op == BlendOp::kOver) {
      const __m512i d = Load<masked>(dst, k);
      const __m512i dlo = _mm512_unpacklo_epi8(d, zero), dhi = _mm512_unpackhi_epi8(d, zero);
      const __m512i invLo = _mm512_sub_epi16(all255, SpreadAlpha(lo));
      const __m512i invHi = _mm512_sub_epi16(all255, SpreadAlpha(hi));
      lo = _mm512_add_epi16(lo, Div255x32(_mm512_mullo_epi16(dlo, invLo)));
      hi = _mm512_add_epi16(hi, Div255x32(_mm512_mullo_epi16(dhi, invHi)));
      result = _mm512_packus_epi16(lo, hi);
    } else {
      const __m512i d = Load<masked>(dst, k);
      const __m512i source = scale ? _mm512_packus_epi16(lo, hi) : s;
      result = op == BlendOp::kAdd ? _mm512_adds_epu8(d, source) : _mm512_subs_epu8(d, source);
    }
    Store<masked>(dst, _mm512_or_si512(result, alpha), k);
  }
};

// One row of count (1 or more) source pixels through a blend set up beforehand. The last group,
// of 1 to 16 pixels, always goes through the mask: a row then costs no test of whether a tail
// is left, and most sprite rows are one or two groups.
template <typename Blend>
inline void BlendPixels(const Blend& blend, uint32_t* dst, const uint32_t* src, int count) {
  for (; count > 16; count -= 16, dst += 16, src += 16) {
    blend.template Blend<false>(dst, Load<false>(src, 0), 0);
  }
  const __mmask16 k = TailMask(count);
  blend.template Blend<true>(dst, Load<true>(src, k), k);
}

// count pixels copied as they are.
inline void CopyPixels(uint32_t* dst, const uint32_t* src, int count) {
  int i = 0;
  for (; i + 64 <= count; i += 64) {
    const __m512i a = Load<false>(src + i, 0), b = Load<false>(src + i + 16, 0);
    const __m512i c = Load<false>(src + i + 32, 0), d = Load<false>(src + i + 48, 0);
    Store<false>(dst + i, a, 0);
    Store<false>(dst + i + 16, b, 0);
    Store<false>(dst + i + 32, c, 0);
    Store<false>(dst + i + 48, d, 0);
  }
  for (; i + 16 <= count; i += 16) Store<false>(dst + i, Load<false>(src + i, 0), 0);
  if (i < count) {
    const __mmask16 k = TailMask(count - i);
    Store<true>(dst + i, Load<true>(src + i, k), k);
  }
}

// One colour into sixteen framebuffer pixels, with its constants set up once per row.
template <BlendOp op>
struct Fill16 {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i alpha = _mm512_set1_epi32(kAlphaMask);
  const __m512i source;
  const __m512i sourceWide;
  const __m512i inverse;

  explicit Fill16(const FillColour& c)
      : source(_mm512_set1_epi32(int(c.pixel))),
        sourceWide(_mm512_unpacklo_epi8(source, zero)),
        inverse(_mm512_set1_epi16(short(c.inverseAlpha))) {}

  template <bool masked>
  void Blend(uint32_t* dst, __mmask16 k) const {
    const __m512i d = Load<masked>(dst, k);
    __m512i result;
    if (op == BlendOp::kOver) {
      const __m512i lo = _mm512_add_epi16(
          sourceWide, Div255x32(_mm512_mullo_epi16(_mm512_unpacklo_epi8(d, zero), inverse)));
      const __m512i hi = _mm512_add_epi16(
          sourceWide, Div255x32(_mm512_mullo_epi16(_mm512_unpackhi_epi8(d, zero), inverse)));
      result = _mm512_packus_epi16(lo, hi);
    } else {
      result = op == BlendOp::kAdd ? _mm512_adds_epu8(d, source) : _mm512_subs_epu8(d, source);
    }
    Store<masked>(dst, _mm512_or_si512(result, alpha), k);
  }
};

// Sixteen consecutive samples of a walk, gathered one group after the other.
struct Gather16 {
  const int* base;
  __m512i pitches, us, vs, stepU, stepV;

  explicit Gather16(const TextureWalk& w)
      : base(reinterpret_cast<const int*>(w.base)),
        pitches(_mm512_set1_epi32(w.pitch)),
        us(_mm512_add_epi32(_mm512_set1_epi32(w.u), Lanes(w.du))),
        vs(_mm512_add_epi32(_mm512_set1_epi32(w.v), Lanes(w.dv))),
        stepU(_mm512_set1_epi32(int(16 * uint32_t(w.du)))),
        stepV(_mm512_set1_epi32(int(16 * uint32_t(w.dv)))) {}
  // (0, step, ..., 15 step), wrapping as unsigned like the four-pixel walk.
  static __m512i Lanes(int32_t step) {
    return _mm512_mullo_epi32(
        _mm512_set1_epi32(step),
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  }
  // The lanes set in k of the group (the others zero: their samples may lie outside the
  // picture); then steps to the next group.
  __m512i Next(__mmask16 k) {
    // (The zero-masked shifts are plain shifts; GCC 12 warns about the unmasked ones' header.)
    const __mmask16 all = 0xFFFF;
    const __m512i offsets =
        _mm512_add_epi32(_mm512_mullo_epi32(_mm512_maskz_srli_epi32(all, vs, 16), pitches),
                         _mm512_maskz_srli_epi32(all, us, 16));
    const __m512i pixels = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), k, offsets, base, 4);
    us = _mm512_add_epi32(us, stepU);
    vs = _mm512_add_epi32(vs, stepV);
    return pixels;
  }
};

}  // namespace

bool Available() {
  __builtin_cpu_init();  // the answer may be asked for by a static initialiser, before main
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

template <BlendOp op, bool scale, bool forceAlpha>
void BlendRow(uint32_t* dst, const uint32_t* src, int count, const BlendFactors& f) {
  BlendPixels(Blend16<op, scale, forceAlpha>(f), dst, src, count);
}

template <BlendOp op, bool scale, bool forceAlpha>
void BlendImage(const ImageRows& block, const BlendFactors& f) {
  const Blend16<op, scale, forceAlpha> blend(f);
  ForEachImageRow(block, [&blend](uint32_t* dst, const uint32_t* src, int count) {
    BlendPixels(blend, dst, src, count);
  });
}

void CopyImageRows(const ImageRows& block, const BlendFactors&) {
  ForEachImageRow(block, CopyPixels);
}

template <BlendOp op, bool scale, bool forceAlpha>
void WalkRow(uint32_t* dst, const TextureWalk& w, int count, const BlendFactors& f) {
  // A plain copy stores the samples as they are (the blend would give the same, with more work).
  constexpr bool plain = op == BlendOp::kCopy && !scale && !forceAlpha;
  const Blend16<op, scale, forceAlpha> blend(f);
  Gather16 samples(w);
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    if (plain) {
      Store<false>(dst + i, samples.Next(__mmask16(0xFFFF)), 0);
    } else {
      blend.template Blend<false>(dst + i, samples.Next(__mmask16(0xFFFF)), 0);
    }
  }
  if (i < count) {
    const __mmask16 k = TailMask(count - i);
    if (plain) {
      Store<true>(dst + i, samples.Next(k), k);
    } else {
      blend.template Blend<true>(dst + i, samples.Next(k), k);
    }
  }
}

template <BlendOp op>
void FillRow(uint32_t* dst, int count, const FillColour& c) {
  const Fill16<op> fill(c);
  int i = 0;
  for (; i + 16 <= count; i += 16) fill.template Blend<false>(dst + i, 0);
  if (i < count) fill.template Blend<true>(dst + i, TailMask(count - i));
}

#else  // not built for AVX-512: never Available(), never called

bool Available() { return false; }

template <BlendOp op, bool scale, bool forceAlpha>
void BlendRow(uint32_t*, const uint32_t*, int, const BlendFactors&) {}

template <BlendOp op, bool scale, bool forceAlpha>
void BlendImage(const ImageRows&, const BlendFactors&) {}

void CopyImageRows(const ImageRows&, const BlendFactors&) {}

template <BlendOp op, bool scale, bool forceAlpha>
void WalkRow(uint32_t*, const TextureWalk&, int, const BlendFactors&) {}

template <BlendOp op>
void FillRow(uint32_t*, int, const FillColour&) {}

#endif

// Every kernel the renderer may pick.
#define ZANDRELLE_BLEND_KERNELS(op, scale, forceAlpha)                                    \
  template void BlendRow<op, scale, forceAlpha>(uint32_t*, const uint32_t*, int,          \
                                                const BlendFactors&);                     \
  template void BlendImage<op, scale, forceAlpha>(const ImageRows&, const BlendFactors&); \
  template void WalkRow<op, scale, forceAlpha>(uint32_t*, const TextureWalk&, int,        \
                                               const BlendFactors&);
#define ZANDRELLE_BLEND_OP(op)              \
  ZANDRELLE_BLEND_KERNELS(op, false, false) \
  ZANDRELLE_BLEND_KERNELS(op, false, true)  \
  ZANDRELLE_BLEND_KERNELS(op, true, false)  \
  ZANDRELLE_BLEND_KERNELS(op, true, true)
ZANDRELLE_BLEND_OP(BlendOp::kCopy)
ZANDRELLE_BLEND_OP(BlendOp::kOver)
ZANDRELLE_BLEND_OP(BlendOp::kAdd)
ZANDRELLE_BLEND_OP(BlendOp::kSub)
#undef ZANDRELLE_BLEND_OP
#undef ZANDRELLE_BLEND_KERNELS
template void FillRow<BlendOp::kOver>(uint32_t*, int, const FillColour&);
template void FillRow<BlendOp::kAdd>(uint32_t*, int, const FillColour&);
template void FillRow<BlendOp::kSub>(uint32_t*, int, const FillColour&);

}  // namespace platform::avx512
