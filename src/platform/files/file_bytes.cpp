// Reading whole files in one piece (start-up reads ~30 MB of pictures and sounds this way).
#include "platform/files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::FILE* OpenPlainFile(const char* path) {
  if (path == nullptr) {
    errno = ENOENT;
    return nullptr;
  }
  // Without O_NONBLOCK, opening a pipe waits for a writer.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  // Checked on the open descriptor, not the path, so the answer holds for the very file that will
  // be read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    // Set after close, which may itself change errno.
    errno = EINVAL;
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  // Once fdopen succeeds, the stream owns the descriptor and fclose closes it; until then it must
  // be closed here.
  if (file == nullptr) ::close(fd);
  return file;
}

std::string OpenFailure(int error) {
  return error == EINVAL ? "not a plain file" : std::strerror(error);
}

std::vector<uint8_t> ReadWholeFile(const char* path, size_t maxBytes) {
  std::vector<uint8_t> bytes;
  std::FILE* f = OpenPlainFile(path);
  if (f == nullptr) return bytes;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  // A failed ftell gives -1 and stops here like an empty file, before anything is allocated.
  ok = ok && size > 0 && size_t(size) <= maxBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(size_t(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  // A short read, as when the file shrank after it was measured, yields nothing rather than a
  // part.
  if (!ok) bytes.clear();
  return bytes;
}

}  // namespace platform
