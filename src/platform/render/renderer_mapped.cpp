// Pictures turned about their centre, and pictures mapped onto a quadrilateral as two triangles:
// every screen pixel of a row is mapped back into the picture (inverse mapping) and the samples
// that land inside it are blended, a row at a time.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/render/blend_kernels.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_local.h"

namespace platform {

namespace {

constexpr int64_t kFixedOne = 65536;  // 16.16 fixed point

}  // namespace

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
  RowSampler(const PictureRect& view, const RowBlender& blend, int64_t du, int64_t dv)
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
  // A picture that reaches no row of the screen keeps nothing, as a triangle's does.
  if (firstRow >= endRow) return;
  Affine affine{blend, PictureRect(view), {}};
  std::copy(inverse, inverse + 6, affine.inverse);
  Command c;
  c.kind = Command::Kind::kAffine;
  c.top = int16_t(firstRow);
  c.bottom = int16_t(endRow);
  c.part = Append(affines_, affine, threads_ > 1);
  Submit(c, view.source);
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
  Triangle t{blend, PictureRect(view), {}, 0, 0, 0, 0, 0, 0};
  t.uX = ax * f1u + bx * f2u;
  t.uY = ay * f1u + by * f2u;
  t.vX = ax * f1v + bx * f2v;
  t.vY = ay * f1v + by * f2v;
  t.u0 = texture[0] - t.uX * screen[0] - t.uY * screen[1];
  t.v0 = texture[1] - t.vX * screen[0] - t.vY * screen[1];

  // Edges with their upper end first (ties: left end first), so an edge two triangles share is
  // crossed at the same x by both, and the half-open spans meet without gap or overlap.
  for (int k = 0; k < 3; ++k) {
    const double* p = screen + 2 * k;
    const double* q = screen + 2 * ((k + 1) % 3);
    const bool pFirst = p[1] < q[1] || (p[1] == q[1] && p[0] <= q[0]);
    const double* a = pFirst ? p : q;
    const double* b = pFirst ? q : p;
    t.edges[k] = Triangle::Edge{a[0], a[1], b[1], b[0] - a[0], b[1] - a[1]};
  }
  const double top = std::min({screen[1], screen[3], screen[5]});
  const double bottom = std::max({screen[1], screen[3], screen[5]});
  const int firstRow = std::max(0, int(std::floor(std::clamp(top, -1.0, 481.0))));
  const int endRow = std::min(kScreenHeight, int(std::ceil(std::clamp(bottom, -1.0, 481.0))));
  if (firstRow >= endRow) return;
  Command c;
  c.kind = Command::Kind::kTriangle;
  c.top = int16_t(firstRow);
  c.bottom = int16_t(endRow);
  c.part = Append(triangles_, t, threads_ > 1);
  Submit(c, view.source);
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

void Renderer::DrawAffineRows(uint32_t* pixels, const Affine& a, int from, int to) {
  const double* inverse = a.inverse;
  const double uReciprocal = Reciprocal(inverse[0]), vReciprocal = Reciprocal(inverse[3]);
  RowSampler sampler(a.view, a.blend, FixedStep(inverse[0]), FixedStep(inverse[3]));
  for (int row = from; row < to; ++row) {
    const double yc = row + 0.5;
    const double uOffset = inverse[1] * yc + inverse[2];
    const double vOffset = inverse[4] * yc + inverse[5];
    double lo = -HUGE_VAL, hi = HUGE_VAL;
    NarrowTo(uReciprocal, uOffset, a.view.width, lo, hi);
    NarrowTo(vReciprocal, vOffset, a.view.height, lo, hi);
    int first = 0, end = 0;
    CentreRange(lo, hi, first, end);
    if (first >= end) continue;
    const double xa = first + 0.5;
    sampler.Row(pixels + size_t(row) * kScreenWidth, first, end, inverse[0] * xa + uOffset,
                inverse[3] * xa + vOffset);
  }
}

void Renderer::DrawTriangleRows(uint32_t* pixels, const Triangle& t, int from, int to) {
  RowSampler sampler(t.view, t.blend, FixedStep(t.uX), FixedStep(t.vX));
  // The spans of a few rows are found first, then drawn: finding them is arithmetic alone, so the
  // rows' divisions overlap one another instead of each waiting on the row drawn before it.
  constexpr int kRowsAtOnce = 16;
  struct Span {
    int row, first, end;
  };
  std::array<Span, kRowsAtOnce> spans;
  for (int rows = from; rows < to; rows += kRowsAtOnce) {
    const int rowsEnd = std::min(to, rows + kRowsAtOnce);
    int count = 0;
    for (int row = rows; row < rowsEnd; ++row) {
      const double yc = row + 0.5;
      double xs[3];
      int crossings = 0;
      for (const Triangle::Edge& e : t.edges) {
        if (e.ay <= yc && yc < e.by) xs[crossings++] = e.ax + (yc - e.ay) * e.dx / e.dy;
      }
      if (crossings < 2) continue;
      int first = 0, end = 0;
      CentreRange(std::min(xs[0], xs[1]), std::max(xs[0], xs[1]), first, end);
      if (first < end) spans[size_t(count++)] = Span{row, first, end};
    }
    for (int i = 0; i < count; ++i) {
      const Span& span = spans[size_t(i)];
      const double xa = span.first + 0.5, yc = span.row + 0.5;
      sampler.Row(pixels + size_t(span.row) * kScreenWidth, span.first, span.end,
                  t.uX * xa + t.uY * yc + t.u0, t.vX * xa + t.vY * yc + t.v0);
    }
  }
}

}  // namespace platform
