// Whole files of DATA read into memory, with a size above which a file is refused: a damaged or
// foreign file must not make the game allocate whatever it is long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The bytes of the file at path, in one read of the size it has; empty when the file cannot be
// read, is empty, or holds more than maxBytes.
std::vector<uint8_t> ReadWholeFile(const char* path, size_t maxBytes);

}  // namespace platform
