// Conversion of straight pixels into the premultiplied form the renderer draws, and the flags that
// let it take its fast paths (opaque pictures copy, key-colour pictures select, and transparent
// drawings blend only each row's span of visible pixels).
#include "platform/render/picture.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace platform {

namespace {

// x / 255 rounded to nearest, exact for 0 <= x <= 65535 - 255.
inline uint32_t Div255(uint32_t x) {
  // Adding x >> 8 makes up for dividing by 256 instead of 255: for x = 12800, 12928 + 50 = 12978,
  // and 12978 >> 8 gives 50.
  x += 128;
  return (x + (x >> 8)) >> 8;
}

}  // namespace

uint32_t Premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  // The colour under zero alpha is dropped too, because Analyse takes a pixel as invisible only
  // when its whole word is 0.
  if (a == 0) return 0;
  const uint32_t r = Div255(((argb >> 16) & 255) * a);
  const uint32_t g = Div255(((argb >> 8) & 255) * a);
  const uint32_t b = Div255((argb & 255) * a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t Unpremultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  // Also keeps the division below from dividing by zero.
  if (a == 0) return 0;
  auto channel = [a](uint32_t c) {
    // Adding a / 2 rounds to nearest: c = 50 at a = 128 gives (12750 + 64) / 128 = 100, which
    // Premultiply turns back into 50.
    const uint32_t v = (c * 255 + a / 2) / a;
    // A channel greater than its alpha would pass 255 and spill into the neighbouring channel.
    return v > 255 ? 255u : v;
  };
  return (a << 24) | (channel((argb >> 16) & 255) << 16) | (channel((argb >> 8) & 255) << 8) |
         channel(argb & 255);
}

std::shared_ptr<Picture> Picture::FromStraight(int width, int height,
                                               std::span<const uint32_t> argb, Transparency kind) {
  std::vector<uint32_t> straight;
  if (width > 0 && height > 0) {
    const size_t count = size_t(width) * size_t(height);
    straight.reserve(count);
    // A short span is copied as it is; Adopt fills in the rest.
    straight.assign(argb.begin(), argb.begin() + std::ptrdiff_t(std::min(argb.size(), count)));
  }
  return Adopt(width, height, std::move(straight), kind);
}

std::shared_ptr<Picture> Picture::Adopt(int width, int height, std::vector<uint32_t>&& argb,
                                        Transparency kind) {
  auto picture = std::make_shared<Picture>();
  // An empty picture, not null, comes back for a size without area.
  if (width <= 0 || height <= 0) return picture;
  const size_t count = size_t(width) * size_t(height);
  picture->width = width;
  picture->height = height;
  picture->pixels = std::move(argb);
  std::vector<uint32_t>& pixels = picture->pixels;
  if (pixels.size() > count) pixels.resize(count);
  switch (kind) {
    case Transparency::kAlpha:
      for (uint32_t& p : pixels) p = Premultiply(p);
      break;
    case Transparency::kKeyColour:
      // The given alpha plays no part: 0xFF000000 becomes 0, 0x00010203 becomes 0xFF010203.
      for (uint32_t& p : pixels) p = (p & 0xFFFFFFu) == 0 ? 0u : (p | 0xFF000000u);
      break;
    case Transparency::kOpaque:
      for (uint32_t& p : pixels) p |= 0xFF000000u;
      break;
  }
  // Must follow the conversion, or kOpaque would turn the padding into opaque black.
  pixels.resize(count, 0);  // pixels not given stay transparent black
  picture->Analyse();
  return picture;
}

void Picture::Analyse() {
  opaque = true;
  binaryAlpha = true;
  for (uint32_t p : pixels) {
    const uint32_t a = p >> 24;
    if (a != 255) {
      opaque = false;
      if (a != 0) {
        // Both flags are now false, so no later pixel can change them; alpha 0 alone must not end
        // the scan.
        binaryAlpha = false;
        break;
      }
    }
  }
  spans.clear();
  runs.clear();
  rowRuns.clear();
  if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height)) return;
  spans.resize(size_t(height));
  rowRuns.resize(size_t(height));
  for (int row = 0; row < height; ++row) {
    rowRuns[size_t(row)].first = uint32_t(runs.size());
    const uint32_t* line = pixels.data() + size_t(row) * size_t(width);
    int first = 0, end = width;
    if (!opaque) {
      while (first < width && line[first] == 0) ++first;
      while (end > first && line[end - 1] == 0) --end;
    }
    // A fully transparent row gets first == end == width, and so no runs.
    spans[size_t(row)] = RowSpan{first, end};
    // Runs: from one visible pixel to the last before a gap of kRunGap transparent pixels.
    int x = first;
    while (x < end) {
      const int start = x;
      int last = x;  // last visible pixel of the run so far
      // A visible pixel joins the run if fewer than kRunGap transparent ones lie between it and
      // `last`.
      for (++x; x < end && x - last <= kRunGap; ++x) {
        if (line[x] != 0) last = x;
      }
      runs.push_back(RowSpan{start, last + 1});
      x = last + 1;
      while (x < end && line[x] == 0) ++x;
    }
    rowRuns[size_t(row)].end = uint32_t(runs.size());
  }
}

std::shared_ptr<Picture> Picture::Crop(int x, int y, int width, int height) const {
  auto cell = std::make_shared<Picture>();
  cell->width = width;
  cell->height = height;
  cell->pixels.resize(size_t(width) * size_t(height));
  for (int row = 0; row < height; ++row) {
    // `this->width` is the source's stride; the parameter hides the member.
    const auto line = pixels.begin() + ptrdiff_t(y + row) * this->width + x;
    std::copy(line, line + width, cell->pixels.begin() + ptrdiff_t(row) * width);
  }
  // Flags can differ from the source's: a cell cut from a partly transparent picture may be
  // opaque.
  cell->Analyse();
  return cell;
}

}  // namespace platform
