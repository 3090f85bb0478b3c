// Writing the 640 x 480 picture to a PNG file with libpng: the headless runner's shots and the
// game's F12 screenshots. The picture is opaque; the ARGB alpha byte is not written.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/file_writer.h"

namespace platform {

// Writes width x height ARGB pixels (rows top to bottom) as an 8-bit RGB PNG through the safe
// writer: the file is seen whole or not at all.
WriteResult WritePng(const std::string& path, const uint32_t* argb, int width, int height);

}  // namespace platform
