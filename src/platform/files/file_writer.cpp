// Whole-file writes for the player's files: atomic where the folder allows it, in place where only
// the file itself may be written, never through a file its owner made read-only or one the game
// cannot read, and through links to the file they lead to.
#include "platform/files/file_writer.h"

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

namespace platform {
namespace {

// As many links as the kernel follows before it gives up on a path.
constexpr int kMaxLinkHops = 40;

// Prints each message once per run.
void ReportOnce(const std::string& message) {
  static std::set<std::string> reported;
  if (reported.insert(message).second) std::fprintf(stderr, "zandrelle: %s\n", message.c_str());
}

std::string Folder(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names, its links followed; a relative link is read from the folder that
// holds it. A link to nowhere names the file it points at, which the write then makes. False when
// the links do not end (a loop, or more of them than the kernel follows).
bool FollowLinks(std::string& path) {
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || size_t(length) >= buffer.size()) return false;
    std::string target(buffer.data(), size_t(length));
    if (target.front() != '/' && path.find('/') != std::string::npos) {
      target = path.substr(0, path.rfind('/') + 1) + target;
    }
    path = std::move(target);
  }
  return false;
}

// Writes every byte at the descriptor's position; errno tells why not.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

std::string Reason(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

bool Refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

struct Attempt {
  bool written = false;
  bool refused = false;  // the folder does not let this user make the file or replace the target
  std::string reason;
};

// A temporary file beside the target, synced to the disk and renamed over it, with the target's
// permission bits (`mode`, or the process's default for a new file).
Attempt WriteAndRename(const std::string& target, std::span<const uint8_t> bytes, mode_t mode,
                       bool keepMode) {
  const std::string temporary = target + ".tmp";
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(temporary.c_str(), flags, 0666);
  if (fd < 0 && errno == EEXIST) {
    // Left by a write that was cut short: it never became the file, so it goes.
    ::unlink(temporary.c_str());
    fd = ::open(temporary.c_str(), flags, 0666);
  }
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return {false, false, "its folder " + Folder(target) + " does not exist"};
    return {false, Refused(error), Reason("cannot make a file in its folder", error)};
  }
  Attempt attempt;
  if (keepMode && ::fchmod(fd, mode) != 0) {
    attempt.reason = Reason("cannot give the new file its permissions", errno);
  } else if (!WriteAll(fd, bytes)) {
    attempt.reason = Reason("cannot write", errno);
  } else if (::fsync(fd) != 0) {
    attempt.reason = Reason("cannot sync to the disk", errno);
  }
  if (::close(fd) != 0 && attempt.reason.empty()) attempt.reason = Reason("cannot write", errno);
  if (attempt.reason.empty()) {
    if (::rename(temporary.c_str(), target.c_str()) == 0) {
      // The rename itself reaches the disk with the folder.
      const int folder = ::open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
      }
      attempt.written = true;
      return attempt;
    }
    attempt.refused = Refused(errno);
    attempt.reason = Reason("cannot replace it", errno);
  }
  ::unlink(temporary.c_str());
  return attempt;
}

// Overwrites the file's bytes where they are, then syncs them: an interruption can leave a mix of
// old and new bytes, so this serves only where a replacement is refused.
std::string WriteInPlace(const std::string& target, std::span<const uint8_t> bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Reason("cannot open it for writing", errno);
  std::string reason;
  if (!WriteAll(fd, bytes) || ::ftruncate(fd, off_t(bytes.size())) != 0) {
    reason = Reason("cannot write it in place", errno);
  } else if (::fsync(fd) != 0) {
    reason = Reason("cannot sync it to the disk", errno);
  }
  if (::close(fd) != 0 && reason.empty()) reason = Reason("cannot write it in place", errno);
  return reason;
}

WriteResult NotWritten(std::string path, std::string reason) {
  ReportOnce(path + ": not saved: " + reason);
  return {WriteResult::Status::kNotWritten, std::move(path), std::move(reason)};
}

}  // namespace

WriteResult RefuseToWrite(const std::string& path, const std::string& reason) {
  return NotWritten(path, reason);
}

WriteResult WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes) {
  std::string target = path;
  if (path.empty()) return NotWritten(path, "no file name");
  if (!FollowLinks(target)) return NotWritten(path, "its links lead nowhere (a loop)");
  struct stat info {};
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) return NotWritten(target, Reason("cannot look at it", errno));
  if (exists) {
    if (!S_ISREG(info.st_mode)) return NotWritten(target, "not a plain file, left as it is");
    // A file this user may not open for writing stays as it is, even where the folder would let
    // a new file take its place; so does one the game cannot read, which it never saw whole.
    const int writable = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writable < 0) {
      return NotWritten(target, Reason("cannot be written, left as it is", errno));
    }
    ::close(writable);
    const int readable = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (readable < 0) {
      return NotWritten(target, Reason("cannot be read, left as it is", errno));
    }
    ::close(readable);
  }
  Attempt attempt = WriteAndRename(target, bytes, info.st_mode & 07777, exists);
  if (attempt.written) return {WriteResult::Status::kWritten, target, {}};
  if (!attempt.refused || !exists) return NotWritten(target, attempt.reason);
  if (std::string failure = WriteInPlace(target, bytes); !failure.empty()) {
    return NotWritten(target, failure);
  }
  std::string reason = "rewritten in place, not atomically: its folder does not let it be replaced";
  ReportOnce(target + ": " + reason);
  return {WriteResult::Status::kWrittenInPlace, target, std::move(reason)};
}

WriteResult WriteFileSafely(const std::string& path, std::string_view text) {
  return WriteFileSafely(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace platform
