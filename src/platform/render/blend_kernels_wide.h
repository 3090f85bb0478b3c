// The renderer's row kernels eight pixels at a time with AVX2, for processors that have it. The
// build targets the baseline x86-64, so these live in their own file compiled for AVX2 and are
// only called after Available() said yes. Each kernel blends a whole row, the last pixels with
// masked loads and stores, to exactly the values of the four-pixel kernels. Internal to the
// renderer.
#pragma once

#include <cstdint>

#include "platform/render/blend_kernels.h"

namespace platform::wide {

// True when this processor runs the kernels below.
bool Available();

// The same as RowKernel, WalkKernel and FillKernel of the given blend.
template <BlendOp op, bool scale, bool forceAlpha>
void BlendRow(uint32_t* dst, const uint32_t* src, int count, const BlendFactors& factors);

template <BlendOp op, bool scale, bool forceAlpha>
void WalkRow(uint32_t* dst, const TextureWalk& walk, int count, const BlendFactors& factors);

template <BlendOp op>
void FillRow(uint32_t* dst, int count, const FillColour& colour);

// The same as ImageKernel of the given blend, and of a plain copy row by row.
template <BlendOp op, bool scale, bool forceAlpha>
void BlendImage(const ImageRows& block, const BlendFactors& factors);
void CopyImageRows(const ImageRows& block, const BlendFactors& factors);

}  // namespace platform::wide
