// The pictures behind image handles. Files are decoded once (BMP and JPEG through SDL2_image);
// every handle is a view into a decoded picture, so a file's cells and the cuts made from a handle
// share its pixels. Damaged or oversized files are refused before any large allocation.
// Internal to the platform layer.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/render/picture.h"

namespace platform {

// Largest width or height of a picture file accepted, pixels.
constexpr int kMaxPictureSide = 4096;

class ImageStore {
 public:
  // A picture from a BMP or JPEG file: a handle, or -1 when the file is missing, damaged,
  // truncated, of another format, or larger than kMaxPictureSide on a side.
  int LoadFile(const char* path);
  // Decodes the file once and writes the handles of the first `total` cellWidth x cellHeight
  // cells of a columns x rows grid, row by row, into handles: 0, or -1 when the file cannot be
  // read or the arguments make no grid (nothing is written then). Cells reaching past the picture
  // are clipped to it (a cell wholly outside draws nothing).
  int LoadCells(const char* path, int total, int columns, int rows, int cellWidth, int cellHeight,
                int* handles);
  // A new handle that shows the rectangle (x, y, width, height) of the source handle's view,
  // clipped to it; an unknown source or a rectangle outside gives a handle that draws nothing.
  int Cut(int x, int y, int width, int height, int source);
  // A handle of a new width x height picture from straight ARGB pixels (all transparent black
  // when argb is empty), read as `kind` says; for tests and the recording backend. -1 when the
  // size is not 1..kMaxPictureSide or argb holds fewer than width * height pixels.
  int Create(int width, int height, std::span<const uint32_t> argb = {},
             Transparency kind = Transparency::kAlpha);
  // The view behind a handle, or nullptr for an unknown handle (-1 included). The pointer stays
  // valid until Clear.
  const ImageView* Get(int handle) const;
  // Width and height of a handle's view; {0, 0} for an unknown handle.
  std::array<int, 2> Size(int handle) const;
  // Forgets every picture and handle.
  void Clear();

  // Decodes a whole file held in memory, checked as LoadFile checks it; nullptr when refused.
  static std::shared_ptr<Picture> Decode(std::span<const uint8_t> bytes);

 private:
  int Add(ImageView view);
  std::deque<ImageView> views_;  // indexed by handle; elements never move
};

}  // namespace platform
