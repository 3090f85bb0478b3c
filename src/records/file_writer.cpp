// Whole-file writes for the player's files: atomic where the folder allows it, in place where only
// the file itself may be written, never through a file its owner made read-only.
#include "records/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace {

// As many links as the kernel follows before it gives up on a path.
constexpr int kMaxLinkHops = 40;

// Prints each message once per run.
void ReportOnce(const std::string& message) {
  static std::set<std::string> reported;
  if (reported.insert(message).second) std::fprintf(stderr, "zandrelle: %s\n", message.c_str());
}

// The file a path finally names, its links followed; a relative link is read from the folder that
// holds it. A link to nowhere names the file it points at, which the write then makes.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || size_t(length) >= buffer.size()) break;
    std::string target(buffer.data(), size_t(length));
    if (target.front() != '/') {
      const auto slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = std::move(target);
  }
  return path;
}

bool WriteAll(std::FILE* file, std::span<const uint8_t> bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
}

enum class Outcome { kWritten, kRefused, kFailed };

// A temporary file beside the target, synced to the disk and renamed over it, with the target's
// permission bits (`mode`, or the process's default for a new file). kRefused when the folder does
// not let this user make the file or replace the target.
Outcome WriteAndRename(const std::string& target, std::span<const uint8_t> bytes, mode_t mode,
                       bool keepMode) {
  const std::string temporary = target + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr)
    return errno == EACCES || errno == EPERM ? Outcome::kRefused : Outcome::kFailed;
  const bool written = (!keepMode || ::fchmod(fileno(file), mode) == 0) && WriteAll(file, bytes) &&
                       ::fsync(fileno(file)) == 0;
  const bool closed = std::fclose(file) == 0;
  if (written && closed && std::rename(temporary.c_str(), target.c_str()) == 0) {
    return Outcome::kWritten;
  }
  const int reason = errno;
  std::remove(temporary.c_str());
  return written && closed && (reason == EACCES || reason == EPERM) ? Outcome::kRefused
                                                                    : Outcome::kFailed;
}

// Overwrites the file's bytes where they are, then syncs them: an interruption can leave a mix of
// old and new bytes, so this serves only where a replacement is refused.
bool WriteInPlace(const std::string& target, std::span<const uint8_t> bytes) {
  std::FILE* file = std::fopen(target.c_str(), "r+b");
  if (file == nullptr) return false;
  const bool written = WriteAll(file, bytes) &&
                       ::ftruncate(fileno(file), off_t(bytes.size())) == 0 &&
                       ::fsync(fileno(file)) == 0;
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace

bool WriteFileSafely(const char* path, std::span<const uint8_t> bytes) {
  const std::string target = FollowLinks(path);
  struct stat info {};
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (exists) {
    // A file this user may not open for writing (read-only, a folder, a link loop) stays as it is,
    // even where the folder would let a new file take its place.
    const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) {
      ReportOnce(target + " cannot be opened for writing (" + std::strerror(errno) +
                 "); it is left as it is and nothing was saved");
      return false;
    }
    ::close(probe);
  }
  switch (WriteAndRename(target, bytes, info.st_mode & 07777, exists)) {
    case Outcome::kWritten:
      return true;
    case Outcome::kFailed:
      return false;
    case Outcome::kRefused:
      break;
  }
  if (!exists || !WriteInPlace(target, bytes)) return false;
  ReportOnce(target +
             " was rewritten in place, not atomically: its folder does not let it be "
             "replaced");
  return true;
}
