// The fuzz targets hand their input to the game's loaders as a file, as the game meets its data.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

// Writes the input whole to path, with the system calls alone: no stdio buffer to allocate and
// free for every input. False when the file cannot be written.
inline bool WriteInputFile(const char* path, const uint8_t* data, size_t size) {
  const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) return false;
  bool written = true;
  for (size_t done = 0; written && done < size;) {
    const ssize_t step = ::write(file, data + done, size - done);
    written = step > 0;
    if (written) done += static_cast<size_t>(step);
  }
  return ::close(file) == 0 && written;
}
