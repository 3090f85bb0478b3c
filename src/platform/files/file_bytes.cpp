// Reading whole files in one piece (start-up reads ~30 MB of pictures and sounds this way).
#include "platform/files/file_bytes.h"

#include <cstdio>

namespace platform {

std::vector<uint8_t> ReadWholeFile(const char* path, size_t maxBytes) {
  std::vector<uint8_t> bytes;
  if (path == nullptr) return bytes;
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return bytes;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size > 0 && size_t(size) <= maxBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(size_t(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  if (!ok) bytes.clear();
  return bytes;
}

}  // namespace platform
