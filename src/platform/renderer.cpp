// The software renderer's drawing operations. Every drawing reduces to rows: a row of premultiplied
// source pixels (read straight from the picture, walked through it by inverse mapping, or one
// colour) is blended into a row of the framebuffer by one of a few row kernels chosen once per
// drawing. The kernels are written for SSE2 (every x86-64 has it), four pixels at a time, with a
// scalar tail that gives the same results; see blend_kernels.h.
#include "platform/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/blend_kernels.h"

namespace platform {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int64_t kFixedOne = 65536;  // 16.16 fixed point

// Largest 64-bit-safe sum of two ints.
int64_t Wide(int v) { return int64_t(v); }

// floor and ceil of a value already clamped to a small range (std::floor and std::ceil are
// library calls on baseline x86-64).
int Floor(double x) {
  const int i = int(x);
  return i > x ? i - 1 : i;
}
int Ceil(double x) {
  const int i = int(x);
  return i < x ? i + 1 : i;
}

// First and one-past-last pixel columns whose centres x + 0.5 fall in [lo, hi), clamped to the
// screen. lo and hi may be infinite; NaN gives an empty range.
void CentreRange(double lo, double hi, int& first, int& end) {
  first = 0;
  end = 0;
  if (!(lo < hi)) return;
  lo = std::clamp(lo, -2.0, double(kScreenWidth) + 2.0);
  hi = std::clamp(hi, -2.0, double(kScreenWidth) + 2.0);
  first = std::max(0, Ceil(lo - 0.5));
  end = std::min(kScreenWidth, Ceil(hi - 0.5));
}

}  // namespace

Renderer::Renderer() : pixels_(size_t(kScreenWidth) * kScreenHeight, kOpaqueBlack) {}

void Renderer::Clear() { std::fill(pixels_.begin(), pixels_.end(), kOpaqueBlack); }

void Renderer::SetBlend(int mode, int param) {
  mode_ = mode >= 0 && mode <= 3 ? mode : 0;
  param_ = std::clamp(param, 0, 255);
}

void Renderer::SetTint(int r, int g, int b) {
  tint_[0] = std::clamp(r, 0, 255);
  tint_[1] = std::clamp(g, 0, 255);
  tint_[2] = std::clamp(b, 0, 255);
}

RowBlender Renderer::Blender(bool ignoreAlpha, bool srcOpaque) const {
  return MakeRowBlender(mode_, param_, tint_, ignoreAlpha, srcOpaque);
}

// ---- Boxes --------------------------------------------------------------------------------------

void Renderer::FillBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled) {
  const FillBlender fill = MakeFillBlender(mode_, param_, tint_, colour);
  if (!fill.kernel) return;
  int64_t left = std::min(Wide(x1), Wide(x2)), right = std::max(Wide(x1), Wide(x2));
  int64_t top = std::min(Wide(y1), Wide(y2)), bottom = std::max(Wide(y1), Wide(y2));
  if (left == right || top == bottom) return;
  // One clipped rectangle of the box, drawn row by row.
  auto rect = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
    l = std::max<int64_t>(l, 0);
    t = std::max<int64_t>(t, 0);
    r = std::min<int64_t>(r, kScreenWidth);
    b = std::min<int64_t>(b, kScreenHeight);
    if (l >= r || t >= b) return;
    for (int64_t row = t; row < b; ++row) {
      fill.kernel(&pixels_[size_t(row) * kScreenWidth + size_t(l)], int(r - l), fill.colour);
    }
  };
  if (filled || right - left <= 2 || bottom - top <= 2) {
    rect(left, top, right, bottom);
    return;
  }
  // The outline as four rectangles that never overlap, so blending touches each pixel once.
  rect(left, top, right, top + 1);
  rect(left, bottom - 1, right, bottom);
  rect(left, top + 1, left + 1, bottom - 1);
  rect(right - 1, top + 1, right, bottom - 1);
}

// ---- Pictures without transformation
// -------------------------------------------------------------

void Renderer::DrawImage(int x, int y, const ImageView& view, int transparent) {
  if (view.Empty()) return;
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(Wide(x) + view.width, kScreenWidth);
  const int64_t bottom = std::min<int64_t>(Wide(y) + view.height, kScreenHeight);
  if (left >= right || top >= bottom) return;
  const RowBlender blend = Blender(transparent == 0, view.source->opaque);
  if (!blend.kernel) return;
  const int count = int(right - left);
  const size_t stride = size_t(view.source->width);
  const uint32_t* src = view.source->pixels.data() + size_t(view.y + (top - y)) * stride +
                        size_t(view.x + (left - x));
  uint32_t* dst = &pixels_[size_t(top) * kScreenWidth + size_t(left)];
  const Picture& picture = *view.source;
  if (transparent == 0 || picture.runStart.size() != size_t(picture.height) + 1) {
    for (int64_t row = top; row < bottom; ++row) {
      blend.kernel(dst, src, count, blend.factors);
      dst += kScreenWidth;
      src += stride;
    }
    return;
  }
  // Each row blends only where the drawn columns meet the row's runs of visible pixels: the
  // pixels left out are fully transparent and would change nothing.
  const int firstColumn = view.x + int(left - x);  // picture column drawn at screen column left
  const int endColumn = firstColumn + count;
  const uint32_t* start = &picture.runStart[size_t(view.y + (top - y))];
  for (int64_t row = top; row < bottom; ++row, ++start) {
    const RowSpan* run = picture.runs.data() + start[0];
    const RowSpan* const last = picture.runs.data() + start[1];
    while (run != last && run->end <= firstColumn) ++run;  // runs of cells to the left
    for (; run != last && run->first < endColumn; ++run) {
      const int from = std::max(firstColumn, run->first), to = std::min(endColumn, run->end);
      const int skip = from - firstColumn;
      blend.kernel(dst + skip, src + skip, to - from, blend.factors);
    }
    dst += kScreenWidth;
    src += stride;
  }
}

// ---- Pictures by inverse mapping
// -----------------------------------------------------------------

// Steps of a texture coordinate per screen pixel, 16.16 fixed point; 0 for a step too large to
// matter (such a drawing shows one sample per row at most).
static int64_t FixedStep(double step) {
  if (!(std::fabs(step) < 1e9)) return 0;
  return std::llround(step * double(kFixedOne));
}

namespace {

// Samples screen rows of one drawing by inverse mapping into its view and blends them in.
class RowSampler {
 public:
  // (du, dv): view pixels per screen pixel along a row, 16.16 fixed point.
  RowSampler(const ImageView& view, const RowBlender& blend, int64_t du, int64_t dv)
      : width_(uint64_t(view.width) << 16),
        height_(uint64_t(view.height) << 16),
        du_(du),
        dv_(dv),
        kernel_(blend.walk),
        factors_(blend.factors) {
    walk_.pitch = int32_t(view.source->width);
    walk_.base = view.source->pixels.data() + size_t(view.y) * size_t(walk_.pitch) + size_t(view.x);
  }

  // Samples the pixels first..end-1 of a screen row: the first pixel centre maps to (u, v) in
  // view pixels and each further pixel adds (du, dv). The row's ends are trimmed where a sample
  // would leave the view; the samples in between lie between the ends, so no read leaves it.
  void Row(uint32_t* row, int first, int end, double u, double v) {
    if (first >= end || !(std::fabs(u) < 1e9) || !(std::fabs(v) < 1e9)) return;
    // Truncation instead of floor only moves a sample that is about to be trimmed anyway.
    const int64_t fu = int64_t(u * double(kFixedOne)) - (u < 0.0);
    const int64_t fv = int64_t(v * double(kFixedOne)) - (v < 0.0);
    // Inside the view: 0 <= coordinate < size, as one unsigned comparison each.
    auto inside = [&](int i) {
      return uint64_t(fu + i * du_) < width_ && uint64_t(fv + i * dv_) < height_;
    };
    int start = 0, count = end - first;
    while (start < count && !inside(start)) ++start;
    while (count > start && !inside(count - 1)) --count;
    if (start >= count) return;
    // Every sample now lies inside the view, so the walk fits 32 bits: coordinates below 2^28,
    // and a step below that too whenever there are two samples or more.
    const int n = count - start;
    walk_.u = int32_t(fu + start * du_);
    walk_.v = int32_t(fv + start * dv_);
    walk_.du = n > 1 ? int32_t(du_) : 0;
    walk_.dv = n > 1 ? int32_t(dv_) : 0;
    kernel_(row + first + start, walk_, n, factors_);
  }

 private:
  uint64_t width_, height_;  // view size, 16.16
  int64_t du_, dv_;          // 16.16 view pixels per screen pixel
  WalkKernel kernel_;
  BlendFactors factors_;
  TextureWalk walk_;  // base and pitch fixed, the rest set per row
};

}  // namespace

// The centres xc of a row where 0 <= slope * xc + offset < limit narrow [lo, hi), given
// reciprocal = 1 / slope, or 0 where the slope is too small to divide by.
static void NarrowTo(double reciprocal, double offset, double limit, double& lo, double& hi) {
  if (reciprocal == 0.0) {
    if (!(offset >= 0.0 && offset < limit)) hi = lo;  // the whole row misses the picture
    return;
  }
  double a = -offset * reciprocal;
  double b = (limit - offset) * reciprocal;
  if (a > b) std::swap(a, b);
  lo = std::max(lo, a);
  hi = std::min(hi, b);
}

static double Reciprocal(double slope) { return std::fabs(slope) < 1e-12 ? 0.0 : 1.0 / slope; }

void Renderer::DrawAffine(const double inverse[6], double top, double bottom, const ImageView& view,
                          int transparent) {
  const RowBlender blend = Blender(transparent == 0, view.source->opaque);
  if (!blend.kernel) return;
  int firstRow = 0, endRow = kScreenHeight;
  if (std::isfinite(top) && std::isfinite(bottom)) {
    top = std::clamp(top, -1.0, double(kScreenHeight) + 1.0);
    bottom = std::clamp(bottom, -1.0, double(kScreenHeight) + 1.0);
    firstRow = std::max(0, int(std::floor(top)));
    endRow = std::min(kScreenHeight, int(std::ceil(bottom)));
  }
  const double uReciprocal = Reciprocal(inverse[0]), vReciprocal = Reciprocal(inverse[3]);
  RowSampler sampler(view, blend, FixedStep(inverse[0]), FixedStep(inverse[3]));
  for (int row = firstRow; row < endRow; ++row) {
    const double yc = row + 0.5;
    const double uOffset = inverse[1] * yc + inverse[2];
    const double vOffset = inverse[4] * yc + inverse[5];
    double lo = -HUGE_VAL, hi = HUGE_VAL;
    NarrowTo(uReciprocal, uOffset, view.width, lo, hi);
    NarrowTo(vReciprocal, vOffset, view.height, lo, hi);
    int first = 0, end = 0;
    CentreRange(lo, hi, first, end);
    if (first >= end) continue;
    const double xa = first + 0.5;
    sampler.Row(&pixels_[size_t(row) * kScreenWidth], first, end, inverse[0] * xa + uOffset,
                inverse[3] * xa + vOffset);
  }
}

void Renderer::DrawImageRotated(int cx, int cy, double scale, double angle, const ImageView& view,
                                int transparent, int mirror) {
  if (view.Empty() || !std::isfinite(scale) || !std::isfinite(angle)) return;
  if (!(std::fabs(scale) > 1e-6)) return;
  const double c = std::cos(angle), s = std::sin(angle);
  const double flip = mirror ? -1.0 : 1.0;
  const double halfW = view.width * 0.5, halfH = view.height * 0.5;
  // Screen point p -> picture point: turn p - centre back by -angle, undo the scale.
  const double inverse[6] = {
      flip * c / scale, flip * s / scale, halfW - flip * (c * cx + s * cy) / scale,
      -s / scale,       c / scale,        halfH - (-s * cx + c * cy) / scale};
  // Rows reached: the turned corners' vertical extent.
  const double extent = (std::fabs(s) * halfW + std::fabs(c) * halfH) * std::fabs(scale);
  DrawAffine(inverse, cy - extent - 1.0, cy + extent + 1.0, view, transparent);
}

void Renderer::DrawImageStretched(int x1, int y1, int x2, int y2, const ImageView& view,
                                  int transparent) {
  if (view.Empty() || x1 == x2 || y1 == y2) return;
  const RowBlender blend = Blender(transparent == 0, view.source->opaque);
  if (!blend.kernel) return;
  // Pixel centres inside the box, clipped; each maps to the view column or row it falls on,
  // mirrored when the corners run right to left or bottom to top.
  const int64_t left = std::max<int64_t>(std::min(x1, x2), 0);
  const int64_t right = std::min<int64_t>(std::max(x1, x2), kScreenWidth);
  const int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
  const int64_t bottom = std::min<int64_t>(std::max(y1, y2), kScreenHeight);
  if (left >= right || top >= bottom) return;
  const double sx = double(view.width) / (double(x2) - double(x1));
  const double sy = double(view.height) / (double(y2) - double(y1));
  auto texel = [](double t, int size) { return Floor(std::clamp(t, 0.0, size - 1.0)); };
  int columns[kScreenWidth];
  for (int64_t x = left; x < right; ++x) {
    columns[x - left] = texel((double(x) + 0.5 - x1) * sx, view.width);
  }
  alignas(16) uint32_t samples[kScreenWidth];
  const int count = int(right - left);
  const size_t stride = size_t(view.source->width);
  // With transparency on, a row blends only the run of samples from the first to the last that
  // falls on the row's visible pixels (columns run one way, so the rest are all transparent).
  const std::vector<RowSpan>& spans = view.source->spans;
  const bool trim = transparent != 0 && spans.size() == size_t(view.source->height);
  int sampledRow = -1;       // view row whose samples the buffer holds
  int from = 0, to = count;  // the samples of that row to blend
  for (int64_t y = top; y < bottom; ++y) {
    const int sourceRow = texel((double(y) + 0.5 - y1) * sy, view.height);
    if (sourceRow != sampledRow) {
      const uint32_t* line =
          view.source->pixels.data() + size_t(view.y + sourceRow) * stride + size_t(view.x);
      from = 0;
      to = count;
      if (trim) {
        const RowSpan& span = spans[size_t(view.y + sourceRow)];
        auto visible = [&](int i) {
          const int column = view.x + columns[i];
          return column >= span.first && column < span.end;
        };
        while (from < to && !visible(from)) ++from;
        while (to > from && !visible(to - 1)) --to;
      }
      for (int i = from; i < to; ++i) samples[i] = line[columns[i]];
      sampledRow = sourceRow;
    }
    if (from < to) {
      blend.kernel(&pixels_[size_t(y) * kScreenWidth + size_t(left + from)], samples + from,
                   to - from, blend.factors);
    }
  }
}

// ---- Quads as two triangles
// ----------------------------------------------------------------------

void Renderer::DrawTriangle(const double* screen, const double* texture, const ImageView& view,
                            const RowBlender& blend) {
  // Affine map from the screen to the picture, solved from the three corner pairs.
  const double e1x = screen[2] - screen[0], e1y = screen[3] - screen[1];
  const double e2x = screen[4] - screen[0], e2y = screen[5] - screen[1];
  const double det = e1x * e2y - e1y * e2x;
  if (!std::isfinite(det) || std::fabs(det) < 1e-9) return;  // no area
  const double f1u = texture[2] - texture[0], f1v = texture[3] - texture[1];
  const double f2u = texture[4] - texture[0], f2v = texture[5] - texture[1];
  // alpha = (dx * e2y - dy * e2x) / det, beta = (dy * e1x - dx * e1y) / det, d = p - P0.
  const double ax = e2y / det, ay = -e2x / det, bx = -e1y / det, by = e1x / det;
  const double uX = ax * f1u + bx * f2u, uY = ay * f1u + by * f2u;
  const double vX = ax * f1v + bx * f2v, vY = ay * f1v + by * f2v;
  const double u0 = texture[0] - uX * screen[0] - uY * screen[1];
  const double v0 = texture[1] - vX * screen[0] - vY * screen[1];
  RowSampler sampler(view, blend, FixedStep(uX), FixedStep(vX));

  // Edges with their upper end first (ties: left end first), so an edge two triangles share is
  // crossed at the same x by both, and the half-open spans meet without gap or overlap.
  struct Edge {
    double ax, ay, bx, by;
  };
  Edge edges[3];
  for (int k = 0; k < 3; ++k) {
    const double* p = screen + 2 * k;
    const double* q = screen + 2 * ((k + 1) % 3);
    const bool pFirst = p[1] < q[1] || (p[1] == q[1] && p[0] <= q[0]);
    edges[k] = pFirst ? Edge{p[0], p[1], q[0], q[1]} : Edge{q[0], q[1], p[0], p[1]};
  }
  const double top = std::min({screen[1], screen[3], screen[5]});
  const double bottom = std::max({screen[1], screen[3], screen[5]});
  const int firstRow = std::max(0, int(std::floor(std::clamp(top, -1.0, 481.0))));
  const int endRow = std::min(kScreenHeight, int(std::ceil(std::clamp(bottom, -1.0, 481.0))));
  for (int row = firstRow; row < endRow; ++row) {
    const double yc = row + 0.5;
    double xs[3];
    int crossings = 0;
    for (const Edge& e : edges) {
      if (e.ay <= yc && yc < e.by)
        xs[crossings++] = e.ax + (yc - e.ay) * (e.bx - e.ax) / (e.by - e.ay);
    }
    if (crossings < 2) continue;
    int first = 0, end = 0;
    CentreRange(std::min(xs[0], xs[1]), std::max(xs[0], xs[1]), first, end);
    if (first >= end) continue;
    const double xa = first + 0.5;
    sampler.Row(&pixels_[size_t(row) * kScreenWidth], first, end, uX * xa + uY * yc + u0,
                vX * xa + vY * yc + v0);
  }
}

void Renderer::DrawImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                             float y4, const ImageView& view, int transparent) {
  if (view.Empty()) return;
  const double corners[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
  for (double c : corners) {
    if (!std::isfinite(c)) return;
  }
  const RowBlender blend = Blender(transparent == 0, view.source->opaque);
  if (!blend.kernel) return;
  const double w = view.width, h = view.height;
  const double tl[2] = {0, 0}, tr[2] = {w, 0}, br[2] = {w, h}, bl[2] = {0, h};
  const double first[6] = {corners[0], corners[1], corners[2], corners[3], corners[4], corners[5]};
  const double firstTex[6] = {tl[0], tl[1], tr[0], tr[1], br[0], br[1]};
  const double second[6] = {corners[0], corners[1], corners[4], corners[5], corners[6], corners[7]};
  const double secondTex[6] = {tl[0], tl[1], br[0], br[1], bl[0], bl[1]};
  DrawTriangle(first, firstTex, view, blend);
  DrawTriangle(second, secondTex, view, blend);
}

}  // namespace platform
