// Decoded pictures as the software renderer reads them. A Picture owns the pixels of one decoded
// file (or test picture), or of one cell or cut of it, copied out so that its rows lie one after
// another; an ImageView is what an image handle names: a rectangle of a shared Picture. Internal
// to the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/render/row_runs.h"

namespace platform {

// How a picture's pixels become transparent when drawn with transparency on.
enum class Transparency {
  kAlpha = 0,      // its own alpha channel (32-bit BMP)
  kKeyColour = 1,  // pure black is left out (24-bit BMP and other BMPs without alpha)
  kOpaque = 2,     // every pixel is drawn (JPEG)
};

// The pixels of one decoded picture, premultiplied ARGB: 0xAARRGGBB with each colour channel
// already multiplied by alpha / 255. A key-colour picture stores black as fully transparent.
struct Picture {
  int width = 0;                 // pixels
  int height = 0;                // pixels
  std::vector<uint32_t> pixels;  // premultiplied ARGB, row after row, stride = width
  bool opaque = true;            // every alpha is 255
  bool binaryAlpha = true;       // every alpha is 0 or 255
  // One span per row, so a transparent drawing blends only the visible part of each row (a fully
  // transparent pixel changes nothing in any blend mode). Empty: every row is drawn whole.
  std::vector<RowSpan> spans;
  // The same visible pixels finer: each row as runs, left to right, that are kRunGap or more
  // fully transparent pixels apart, so a drawing leaves out the gaps between the shapes of a
  // row. rowRuns has one range of `runs` per row. Both are empty whenever spans is.
  std::vector<RowSpan> runs;
  std::vector<RunRange> rowRuns;

  // Builds a picture from straight (non-premultiplied) 0xAARRGGBB pixels, width * height of them,
  // read as `kind` says (a key-colour or opaque picture ignores the given alpha).
  static std::shared_ptr<Picture> FromStraight(int width, int height,
                                               std::span<const uint32_t> argb, Transparency kind);
  // The same from a vector of straight pixels, converted where it lies (no copy); pixels past
  // its end are transparent black, pixels past width * height are dropped.
  static std::shared_ptr<Picture> Adopt(int width, int height, std::vector<uint32_t>&& argb,
                                        Transparency kind);
  // Renews `opaque`, `binaryAlpha`, `spans` and the runs after the pixels were changed.
  void Analyse();
  // A picture of its own holding the rectangle (x, y, width, height), which lies inside this one:
  // the same pixels, row after row, analysed afresh.
  std::shared_ptr<Picture> Crop(int x, int y, int width, int height) const;
};

// What an image handle shows: the rectangle (x, y, width, height) of `source`, always inside it.
// A view with no source or an empty rectangle draws nothing.
struct ImageView {
  std::shared_ptr<const Picture> source;
  int x = 0;       // left edge inside the source, pixels
  int y = 0;       // top edge inside the source, pixels
  int width = 0;   // pixels
  int height = 0;  // pixels

  bool Empty() const { return !source || width <= 0 || height <= 0; }
  // Premultiplied pixel (column, row) of the view; the caller keeps both inside the view.
  uint32_t At(int column, int row) const {
    return source->pixels[size_t(y + row) * size_t(source->width) + size_t(x + column)];
  }
};

// Straight 0xAARRGGBB to premultiplied, and back (the inverse rounds; alpha 0 gives 0).
uint32_t Premultiply(uint32_t argb);
uint32_t Unpremultiply(uint32_t argb);

}  // namespace platform
