// PNG output through libpng's simplified API, encoded in memory and handed to the safe writer, so
// a file that cannot be written leaves nothing behind.
#include "platform/files/png_file.h"

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

WriteResult WritePng(const std::string& path, const uint32_t* argb, int width, int height) {
  if (argb == nullptr || width <= 0 || height <= 0) return RefuseToWrite(path, "no picture");
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    rgb[i * 3] = static_cast<uint8_t>(argb[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(argb[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(argb[i]);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // Once to learn the size, once to encode.
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), width * 3, nullptr) == 0) {
    png_image_free(&image);
    return RefuseToWrite(path, "the picture cannot be encoded as PNG");
  }
  std::vector<uint8_t> bytes(size);
  if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), width * 3,
                                nullptr) == 0) {
    png_image_free(&image);
    return RefuseToWrite(path, "the picture cannot be encoded as PNG");
  }
  bytes.resize(size);
  return WriteFileSafely(path, bytes);
}

}  // namespace platform
