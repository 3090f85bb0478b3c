// The renderer's row kernels sixteen pixels at a time with AVX-512 (F and BW), for processors that
// have it. The build targets the baseline x86-64, so these live in their own file compiled for
// AVX-512 and are only called after Available() said yes. Each gives exactly the values of the
// four-pixel kernels.
// Internal to the renderer.
#pragma once

#include <cstdint>

#include "platform/render/blend_kernels.h"

namespace platform::avx512 {

// True when this processor (and its system) runs the kernels below.
bool Available();

// The same as RowKernel, ImageKernel, WalkKernel and FillKernel of the given blend, and
// ImageKernel of a plain copy row by row.
template <BlendOp op, bool scale, bool forceAlpha>
void BlendRow(uint32_t* dst, const uint32_t* src, int count, const BlendFactors& factors);

template <BlendOp op, bool scale, bool forceAlpha>
void BlendImage(const ImageRows& block, const BlendFactors& factors);

template <BlendOp op, bool scale, bool forceAlpha>
void WalkRow(uint32_t* dst, const TextureWalk& walk, int count, const BlendFactors& factors);
void CopyImageRows(const ImageRows& block, const BlendFactors& factors);

template <BlendOp op>
void FillRow(uint32_t* dst, int count, const FillColour& colour);

}  // namespace platform::avx512
