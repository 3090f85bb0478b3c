// Writing pictures to disk: 32-bit BMPs with an alpha channel (a BITMAPV4 header with bit masks,
// which SDL reads with its alpha), baseline JPEGs through libjpeg-turbo, and PNGs for review.
#pragma once

#include <filesystem>

#include "canvas.h"

// Straight (not premultiplied) 8-bit alpha, rows bottom-up as BMPs keep them.
void WriteBmp32(const std::filesystem::path& path, const Canvas& image);
// The picture opaque, at the given quality (1-100).
void WriteJpeg(const std::filesystem::path& path, const Canvas& image, int quality);
// 8-bit RGBA.
void WritePng(const std::filesystem::path& path, const Canvas& image);
