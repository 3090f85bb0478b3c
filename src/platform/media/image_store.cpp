// Loading of picture files and the handle table. Each file's header is read by hand first, so a
// damaged, truncated or oversized file is refused before SDL2_image decodes anything; the decoder
// is then told the format, so noise is never sniffed as some other format.
#include "platform/media/image_store.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/files/file_bytes.h"

namespace platform {

namespace {

// Largest file read, bytes: a 4096 x 4096 32-bit BMP and some room for its headers.
constexpr size_t kMaxFileBytes = size_t(kMaxPictureSide) * kMaxPictureSide * 4 + (1 << 20);

enum class Format { kNone, kBmp, kJpeg };

struct Header {
  Format format = Format::kNone;
  int width = 0;   // pixels
  int height = 0;  // pixels
  Transparency kind = Transparency::kOpaque;
};

uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | uint32_t(p[1]); }

bool SaneSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

// A BMP's size and pixel depth, and whether its pixel rows are all present.
Header ReadBmpHeader(std::span<const uint8_t> b) {
  Header h;
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return h;
  const uint64_t dataOffset = Le32(&b[10]);
  const uint32_t infoSize = Le32(&b[14]);
  int64_t width = 0, height = 0;
  uint32_t bits = 0, compression = 0;
  if (infoSize == 12) {
    width = Le16(&b[18]);
    height = Le16(&b[20]);
    bits = Le16(&b[24]);
  } else if (infoSize >= 40 && b.size() >= 54) {
    width = int32_t(Le32(&b[18]));
    height = int32_t(Le32(&b[22]));
    bits = Le16(&b[28]);
    compression = Le32(&b[30]);
  } else {
    return h;
  }
  if (height < 0) height = -height;  // rows stored top-down
  if (width > kMaxPictureSide || height > kMaxPictureSide || !SaneSize(int(width), int(height))) {
    return h;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return h;
  // 0 plain, 1 and 2 run-length, 3 and 6 bit fields; embedded JPEG or PNG (4, 5) is refused.
  if (compression > 6 || compression == 4 || compression == 5) return h;
  if (dataOffset < 14 + uint64_t(infoSize) || dataOffset > b.size()) return h;
  if (compression != 1 && compression != 2) {
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    if (dataOffset + stride * uint64_t(height) > b.size()) return h;  // truncated
  }
  h.format = Format::kBmp;
  h.width = int(width);
  h.height = int(height);
  h.kind = bits == 32 ? Transparency::kAlpha : Transparency::kKeyColour;
  return h;
}

// Whether a JPEG's data from byte `i` on reaches its end-of-image marker, read as the decoder reads
// it: marker segments skipped by their length, entropy-coded data scanned through (a 0xFF byte in
// it is followed by 0x00 or a restart marker). Whatever follows the end marker (editors and cameras
// append such trailers) is never read.
bool ReachesEndMarker(std::span<const uint8_t> b, size_t i) {
  const size_t n = b.size();
  while (i + 1 < n) {
    if (b[i] != 0xFF) {  // entropy-coded data
      ++i;
      continue;
    }
    const uint8_t marker = b[i + 1];
    if (marker == 0xD9) return true;
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;  // a stuffed 0xFF, or a marker without a length
      continue;
    }
    if (i + 4 > n) return false;
    const size_t length = Be16(&b[i + 2]);
    if (length < 2) return false;
    i += 2 + length;
  }
  return false;
}

// A JPEG's size from its frame header, and whether the file reaches its end marker (a truncated
// file decodes without complaint, its missing part grey).
Header ReadJpegHeader(std::span<const uint8_t> b) {
  Header h;
  const size_t n = b.size();
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return h;
  size_t i = 2;
  while (i + 4 <= n) {
    if (b[i] != 0xFF) return h;
    const uint8_t marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      i += 2;
      continue;
    }
    const size_t length = Be16(&b[i + 2]);
    if (length < 2 || i + 2 + length > n) return h;
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7) return h;
      const int height = int(Be16(&b[i + 5]));
      const int width = int(Be16(&b[i + 7]));
      if (!SaneSize(width, height) || !ReachesEndMarker(b, i + 2 + length)) return h;
      h.format = Format::kJpeg;
      h.width = width;
      h.height = height;
      h.kind = Transparency::kOpaque;
      return h;
    }
    if (marker == 0xDA || marker == 0xD9) return h;  // scan or end before any frame header
    i += 2 + length;
  }
  return h;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

std::shared_ptr<Picture> ImageStore::Decode(std::span<const uint8_t> bytes) {
  Header h = ReadBmpHeader(bytes);
  if (h.format == Format::kNone) h = ReadJpegHeader(bytes);
  if (h.format == Format::kNone) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return nullptr;
  SurfacePtr decoded(h.format == Format::kBmp ? IMG_LoadBMP_RW(rw) : IMG_LoadJPG_RW(rw));
  SDL_RWclose(rw);
  if (!decoded || decoded->w != h.width || decoded->h != h.height) return nullptr;
  // The pixels go straight into the picture's own buffer as ARGB, converted there in place.
  const int width = h.width, height = h.height;
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  SDL_Surface* from = decoded.get();
  SurfacePtr converted;
  if (SDL_ISPIXELFORMAT_INDEXED(from->format->format)) {
    // A palette picture: SDL_ConvertPixels takes no palette, so convert the surface first.
    converted.reset(SDL_ConvertSurfaceFormat(from, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) return nullptr;
    from = converted.get();
  }
  if (SDL_LockSurface(from) != 0) return nullptr;
  const int result =
      SDL_ConvertPixels(width, height, from->format->format, from->pixels, from->pitch,
                        SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
  SDL_UnlockSurface(from);
  if (result != 0) return nullptr;
  return Picture::Adopt(width, height, std::move(pixels), h.kind);
}

int ImageStore::Add(ImageView view) {
  views_.push_back(std::move(view));
  return int(views_.size()) - 1;
}

int ImageStore::LoadFile(const char* path) {
  const std::vector<uint8_t> bytes = ReadWholeFile(path, kMaxFileBytes);
  if (bytes.empty()) return -1;
  std::shared_ptr<Picture> picture = Decode(bytes);
  if (!picture) return -1;
  const int width = picture->width, height = picture->height;
  return Add(ImageView{std::move(picture), 0, 0, width, height});
}

int ImageStore::LoadCells(const char* path, int total, int columns, int rows, int cellWidth,
                          int cellHeight, int* handles) {
  constexpr int kMaxCells = 1 << 16;
  if (total < 0 || total > kMaxCells || columns < 1 || rows < 1 || cellWidth < 1 ||
      cellHeight < 1 || (total > 0 && !handles)) {
    return -1;
  }
  const int whole = LoadFile(path);
  if (whole < 0) return -1;
  for (int k = 0; k < total; ++k) {
    const int64_t x = int64_t(k % columns) * cellWidth;
    const int64_t y = int64_t(k / columns) * cellHeight;
    handles[k] = x > kMaxPictureSide || y > kMaxPictureSide
                     ? Add(ImageView{})
                     : Cut(int(x), int(y), cellWidth, cellHeight, whole);
  }
  // The whole sheet has no handle of the caller's: only its cells are drawn. Its handle number
  // stays taken, so the numbers handed out do not change.
  views_[size_t(whole)] = ImageView{};
  return 0;
}

int ImageStore::Cut(int x, int y, int width, int height, int source) {
  const ImageView* from = Get(source);
  if (!from || from->Empty()) return Add(ImageView{});
  // Clip the rectangle to the source view, in 64 bits so no sum overflows.
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t(x) + width, from->width);
  const int64_t bottom = std::min<int64_t>(int64_t(y) + height, from->height);
  if (right <= left || bottom <= top) return Add(ImageView{});
  const int cutWidth = int(right - left), cutHeight = int(bottom - top);
  if (cutWidth == from->source->width && cutHeight == from->source->height) return Add(*from);
  // A cell of a sheet becomes a picture of its own, its rows one after another: a drawing then
  // reads its pixels in order, not a row here and there across the sheet, and blends only the
  // cell's own runs.
  return Add(
      ImageView{from->source->Crop(from->x + int(left), from->y + int(top), cutWidth, cutHeight), 0,
                0, cutWidth, cutHeight});
}

int ImageStore::Create(int width, int height, std::span<const uint32_t> argb, Transparency kind) {
  if (!SaneSize(width, height)) return -1;
  if (!argb.empty() && argb.size() < size_t(width) * size_t(height)) return -1;
  return Add(ImageView{Picture::FromStraight(width, height, argb, kind), 0, 0, width, height});
}

const ImageView* ImageStore::Get(int handle) const {
  if (handle < 0 || size_t(handle) >= views_.size()) return nullptr;
  return &views_[size_t(handle)];
}

std::array<int, 2> ImageStore::Size(int handle) const {
  const ImageView* view = Get(handle);
  if (!view || view->Empty()) return {0, 0};
  return {view->width, view->height};
}

void ImageStore::Clear() { views_.clear(); }

}  // namespace platform
