// Memory made resident ahead of its use: a page first written in a frame is given by the system in
// that frame, and on some machines that takes milliseconds. Internal to the platform layer.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// Has the system give every page under [data, data + bytes) now, where it can (Linux 5.14 and
// later); the contents stay as they are. The memory must be the caller's own.
inline void MakeResident(const void* data, size_t bytes) {
  if (bytes == 0) return;
  constexpr uintptr_t kPage = 4096;
  const uintptr_t from = reinterpret_cast<uintptr_t>(data) & ~(kPage - 1);
  const uintptr_t to = reinterpret_cast<uintptr_t>(data) + bytes;
  madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

}  // namespace platform
