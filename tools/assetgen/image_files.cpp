// BMP, JPEG and PNG writers. The BMP is written byte by byte in little-endian order; JPEG and PNG
// go through their libraries with fixed settings, so the same canvas gives the same bytes.
#include "image_files.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "noise.h"

namespace {

uint8_t ToByte(float v) {
  // Clamping first keeps values outside 0 to 1 from wrapping in the cast: 1.2 gives 255. Rounding
  // is to the nearest step, so 0.5 (127.5) gives 128.
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Straight-alpha RGBA bytes of one pixel.
void Unpremultiply(const Rgba& p, uint8_t out[4]) {
  const float a = std::clamp(p.a, 0.0f, 1.0f);
  out[3] = ToByte(a);
  // The test is on the rounded byte, so an alpha too faint to store, such as 0.001, also ends here
  // as transparent black. It also keeps the divisions below away from zero.
  if (out[3] == 0) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  // Colour is stored multiplied by alpha, so dividing restores it: red 0.25 at alpha 0.5 gives
  // 0.5, byte 128. Colour brighter than its alpha is clipped to 255.
  out[0] = ToByte(p.r / a);
  out[1] = ToByte(p.g / a);
  out[2] = ToByte(p.b / a);
}

// Low byte first: 0x1234 is written as 34 12. Bits above the sixteenth are ignored.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 255);
  b.push_back((v >> 8) & 255);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Lets unique_ptr close the file on every way out of the writers, including a throw.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

void WriteBmp32(const std::filesystem::path& path, const Canvas& image) {
  const uint32_t w = image.width(), h = image.height();
  constexpr uint32_t kFileHeader = 14, kInfoHeader = 108;
  // Four-byte pixels make each row a multiple of four bytes, so the rows need no padding. A 640 x
  // 288 sheet has 737280 pixel bytes and a file of 737402.
  const uint32_t pixelBytes = w * h * 4;
  std::vector<uint8_t> b;
  b.reserve(kFileHeader + kInfoHeader + pixelBytes);
  b.push_back('B');
  b.push_back('M');
  Put32(b, kFileHeader + kInfoHeader + pixelBytes);
  Put32(b, 0);
  Put32(b, kFileHeader + kInfoHeader);
  // BITMAPV4HEADER
  Put32(b, kInfoHeader);
  Put32(b, w);
  Put32(b, h);  // positive: rows bottom-up
  Put16(b, 1);
  Put16(b, 32);
  Put32(b, 3);  // BI_BITFIELDS
  Put32(b, pixelBytes);
  Put32(b, 2835);  // 72 dpi
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0x00FF0000);  // red mask
  Put32(b, 0x0000FF00);  // green
  Put32(b, 0x000000FF);  // blue
  Put32(b, 0xFF000000);  // alpha
  Put32(b, 0x73524742);  // 'sRGB'
  // Nine words of endpoints and three of gamma complete the 108 bytes announced in kInfoHeader;
  // the pixel offset above depends on that length.
  for (int i = 0; i < 12; ++i) Put32(b, 0);  // endpoints and gamma, unused for sRGB
  // y is signed so that the countdown can pass zero and stop.
  for (int y = static_cast<int>(h) - 1; y >= 0; --y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t c[4];
      Unpremultiply(image.At(x, y), c);
      // Blue, green, red, alpha is the byte order that the masks above describe when a pixel is
      // read as a little-endian word.
      b.push_back(c[2]);
      b.push_back(c[1]);
      b.push_back(c[0]);
      b.push_back(c[3]);
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Alpha is ignored and the premultiplied colour is written as it stands, so see-through parts look
// as if laid over black.
void WriteJpeg(const std::filesystem::path& path, const Canvas& image, int quality) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.string().c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot write " + path.string());
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  // The error handler must be in place before jpeg_create_compress, which may already report
  // through it.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file.get());
  cinfo.image_width = image.width();
  cinfo.image_height = image.height();
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Defaults depend on in_color_space and overwrite quality and sampling, so this call comes after
  // the first and before the others.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // Full colour resolution: dark skies show the blocks of subsampled chroma.
  for (int i = 0; i < cinfo.num_components; ++i) {
    cinfo.comp_info[i].h_samp_factor = 1;
    cinfo.comp_info[i].v_samp_factor = 1;
  }
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(image.width()) * 3);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < image.width(); ++x) {
      const Rgba& p = image.At(x, y);
      // A fixed dither of under one step keeps smooth dark gradients from banding.
      const float dither = (Hash01(x, y, 977) - 0.5f) / 255.0f;
      // All three channels get the same offset, so the dither shifts brightness and not hue. With
      // offsets spread evenly over half a step either way, a level of 10.3 becomes 10 about seven
      // times in ten and otherwise 11.
      row[x * 3 + 0] = ToByte(p.r + dither);
      row[x * 3 + 1] = ToByte(p.g + dither);
      row[x * 3 + 2] = ToByte(p.b + dither);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Writes out the remaining data, so it must run before the file closes at the end of the
  // function.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
}

void WritePng(const std::filesystem::path& path, const Canvas& image) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.string().c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 at first; a libpng error in a later call jumps back here with a nonzero
  // value, and the failure leaves as an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot encode " + path.string());
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, image.width(), image.height(), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  // One fixed filter, the difference from the pixel to the left, replaces libpng's own choice for
  // each row.
  png_set_filter(png, 0, PNG_FILTER_SUB);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(image.width()) * 4);
  for (int y = 0; y < image.height(); ++y) {
    // Rows go top-down here, unlike in the BMP.
    for (int x = 0; x < image.width(); ++x) Unpremultiply(image.At(x, y), &row[x * 4]);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}
