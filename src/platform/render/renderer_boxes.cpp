// Boxes, and pictures drawn straight or stretched to a box: each becomes a command whose rows
// blend one colour, the picture's own rows, or the picture's samples by a table of columns.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/blend_kernels.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_local.h"

namespace platform {

// ---- Boxes --------------------------------------------------------------------------------------

void Renderer::FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom,
                        const FillBlender& fill) {
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, kScreenWidth);
  bottom = std::min<int64_t>(bottom, kScreenHeight);
  if (left >= right || top >= bottom) return;
  Command c;
  c.kind = Command::Kind::kFill;
  c.top = int16_t(top);
  c.bottom = int16_t(bottom);
  c.left = int16_t(left);
  c.count = int16_t(right - left);
  c.fill = Command::Fill{fill.kernel, fill.colour};
  Submit(c, nullptr,
         fill.replaces && c.left == 0 && c.count == kScreenWidth && c.top == 0 &&
             c.bottom == kScreenHeight);
}

void Renderer::Clear() {
  FillRect(0, 0, kScreenWidth, kScreenHeight, MakeFillBlender(0, 0, {255, 255, 255}, 0));
}

void Renderer::FillBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled) {
  const FillBlender fill = MakeFillBlender(mode_, param_, tint_, colour);
  if (!fill.kernel) return;
  int64_t left = std::min(Wide(x1), Wide(x2)), right = std::max(Wide(x1), Wide(x2));
  int64_t top = std::min(Wide(y1), Wide(y2)), bottom = std::max(Wide(y1), Wide(y2));
  if (left == right || top == bottom) return;
  if (filled || right - left <= 2 || bottom - top <= 2) {
    FillRect(left, top, right, bottom, fill);
    return;
  }
  // The outline as four rectangles that never overlap, so blending touches each pixel once.
  FillRect(left, top, right, top + 1, fill);
  FillRect(left, bottom - 1, right, bottom, fill);
  FillRect(left, top + 1, left + 1, bottom - 1, fill);
  FillRect(right - 1, top + 1, right, bottom - 1, fill);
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
  const Picture& picture = *view.source;
  const int firstColumn = view.x + int(left - x);  // picture column drawn at screen column left
  const size_t firstRow = size_t(view.y + (top - y));
  Command c;
  c.kind = Command::Kind::kImage;
  c.top = int16_t(top);
  c.bottom = int16_t(bottom);
  c.left = int16_t(left);
  c.count = int16_t(right - left);
  // Without transparency, or without runs, every row is drawn whole; otherwise each row blends
  // only where the drawn columns meet the row's runs of visible pixels: the pixels left out are
  // fully transparent and would change nothing.
  const RunRange* rows = nullptr;
  if (transparent != 0 && picture.rowRuns.size() == size_t(picture.height)) {
    rows = picture.rowRuns.data() + firstRow;
  }
  const bool whole = rows == nullptr;
  c.image =
      Command::Image{blend.image,
                     blend.factors,
                     picture.pixels.data() + firstRow * size_t(picture.width) + size_t(firstColumn),
                     rows,
                     picture.runs.data(),
                     int32_t(picture.width),
                     int32_t(firstColumn)};
  Submit(c, view.source,
         whole && blend.replaces && c.left == 0 && c.count == kScreenWidth && c.top == 0 &&
             c.bottom == kScreenHeight);
}

void Renderer::DrawImageStretched(int x1, int y1, int x2, int y2, const ImageView& view,
                                  int transparent) {
  if (view.Empty() || x1 == x2 || y1 == y2) return;
  const RowBlender blend = Blender(transparent == 0, view.source->opaque);
  if (!blend.kernel) return;
  // Pixel centres inside the box, clipped.
  const int64_t left = std::max<int64_t>(std::min(x1, x2), 0);
  const int64_t right = std::min<int64_t>(std::max(x1, x2), kScreenWidth);
  const int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
  const int64_t bottom = std::min<int64_t>(std::max(y1, y2), kScreenHeight);
  if (left >= right || top >= bottom) return;
  const bool trim = transparent != 0 && view.source->spans.size() == size_t(view.source->height);
  Command c;
  c.kind = Command::Kind::kStretch;
  c.top = int16_t(top);
  c.bottom = int16_t(bottom);
  c.left = int16_t(left);
  c.count = int16_t(right - left);
  c.part =
      Append(stretches_, Stretch{blend, PictureRect(view), x1, y1, x2, y2, trim}, threads_ > 1);
  Submit(c, view.source);
}

void Renderer::DrawStretchRows(uint32_t* pixels, const Stretch& s, const Command& command, int from,
                               int to) {
  const PictureRect& view = s.view;
  const int left = command.left, count = command.count;
  // Each pixel centre maps to the view column or row it falls on, mirrored when the corners run
  // right to left or bottom to top.
  const double sx = double(view.width) / (double(s.x2) - double(s.x1));
  const double sy = double(view.height) / (double(s.y2) - double(s.y1));
  auto texel = [](double t, int size) { return Floor(std::clamp(t, 0.0, size - 1.0)); };
  int columns[kScreenWidth];
  for (int i = 0; i < count; ++i) {
    columns[i] = texel((double(left + i) + 0.5 - s.x1) * sx, view.width);
  }
  alignas(16) uint32_t samples[kScreenWidth];
  const size_t stride = size_t(view.source->width);
  // With transparency on, a row blends only the run of samples from the first to the last that
  // falls on the row's visible pixels (columns run one way, so the rest are all transparent).
  const std::vector<RowSpan>& spans = view.source->spans;
  int sampledRow = -1;         // view row whose samples the buffer holds
  int first = 0, end = count;  // the samples of that row to blend
  for (int y = from; y < to; ++y) {
    const int sourceRow = texel((double(y) + 0.5 - s.y1) * sy, view.height);
    if (sourceRow != sampledRow) {
      const uint32_t* line =
          view.source->pixels.data() + size_t(view.y + sourceRow) * stride + size_t(view.x);
      first = 0;
      end = count;
      if (s.trim) {
        const RowSpan& span = spans[size_t(view.y + sourceRow)];
        auto visible = [&](int i) {
          const int column = view.x + columns[i];
          return column >= span.first && column < span.end;
        };
        while (first < end && !visible(first)) ++first;
        while (end > first && !visible(end - 1)) --end;
      }
      for (int i = first; i < end; ++i) samples[i] = line[columns[i]];
      sampledRow = sourceRow;
    }
    if (first < end) {
      s.blend.kernel(pixels + size_t(y) * kScreenWidth + size_t(left + first), samples + first,
                     end - first, s.blend.factors);
    }
  }
}

}  // namespace platform
