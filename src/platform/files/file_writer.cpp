// Whole-file writes for the player's files: atomic where the folder allows it, in place where only
// the file itself may be written, never through a file its owner made read-only or one the game
// cannot read, and through links to the file they lead to.
#include "platform/files/file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace platform {
namespace {

// As many links as the kernel follows before it gives up on a path.
constexpr int kMaxLinkHops = 40;
// A temporary file of the writer's that no writer holds and nobody wrote to for this long was
// left by a write that was cut short (its writer killed, the machine off).
constexpr auto kLeftTemporaryAge = std::chrono::minutes(1);
constexpr std::string_view kTemporaryEnd = ".tmp";

// Prints each message once per run.
void ReportOnce(const std::string& message) {
  static std::set<std::string> reported;
  if (reported.insert(message).second) std::fprintf(stderr, "zandrelle: %s\n", message.c_str());
}

std::string FileName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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
  bool taken = false;    // a file has the name that only a new file was to take
  std::string reason;
};

// A name for this process's next temporary file beside the target: TARGET.PID-N.tmp, so that two
// instances of the game never write into one temporary file.
std::string TemporaryName(const std::string& target) {
  static std::atomic<unsigned> made{0};
  return target + "." + std::to_string(::getpid()) + "-" + std::to_string(++made) +
         std::string(kTemporaryEnd);
}

// How the finished temporary file takes the target's name.
enum class Placing { kReplace, kOnlyNew };

// Gives the temporary file the target's name: over it, or only where no file has it yet (false
// with errno EEXIST when one has).
bool Place(const std::string& temporary, const std::string& target, Placing placing) {
  if (placing == Placing::kReplace) return ::rename(temporary.c_str(), target.c_str()) == 0;
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot rename without replacing: a second link fails where a file is.
  if (::link(temporary.c_str(), target.c_str()) != 0) return false;
  ::unlink(temporary.c_str());
  return true;
}

// A temporary file of this process's own beside the target, locked while it is written (so no
// other instance takes it for one left over), synced to the disk and given the target's name,
// with the target's permission bits (`mode`, or the process's default for a new file).
Attempt WriteAndRename(const std::string& target, std::span<const uint8_t> bytes, mode_t mode,
                       bool keepMode, Placing placing) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  std::string temporary;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    temporary = TemporaryName(target);
    fd = ::open(temporary.c_str(), flags, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return {false, false, false, "its folder " + Folder(target) + " does not exist"};
    return {false, Refused(error), false, Reason("cannot make a file in its folder", error)};
  }
  ::flock(fd, LOCK_EX);
  Attempt attempt;
  if (keepMode && ::fchmod(fd, mode) != 0) {
    attempt.reason = Reason("cannot give the new file its permissions", errno);
  } else if (!WriteAll(fd, bytes)) {
    attempt.reason = Reason("cannot write", errno);
  } else if (::fsync(fd) != 0) {
    attempt.reason = Reason("cannot sync to the disk", errno);
  }
  if (attempt.reason.empty()) {
    if (Place(temporary, target, placing)) {
      ::close(fd);
      // The new name itself reaches the disk with the folder.
      const int folder = ::open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
      }
      attempt.written = true;
      return attempt;
    }
    attempt.taken = errno == EEXIST && placing == Placing::kOnlyNew;
    attempt.refused = Refused(errno);
    attempt.reason = attempt.taken ? "another file took its name"
                                   : Reason("cannot replace it", errno);
  }
  // Removed while still locked: no other instance can take it for a left-over file meanwhile.
  ::unlink(temporary.c_str());
  ::close(fd);
  return attempt;
}

// Overwrites the file's bytes where they are, then syncs them: an interruption can leave a mix of
// old and new bytes, so this serves only where a replacement is refused. The disk space of the new
// length is reserved before any old byte is touched; where the file system cannot reserve it, the
// file is left as it is (a full disk would cut it short halfway through its new bytes).
std::string WriteInPlace(const std::string& target, std::span<const uint8_t> bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Reason("cannot open it for writing", errno);
  std::string reason;
  int reserved = 0;
  if (!bytes.empty()) {
    do {
      reserved = ::fallocate(fd, 0, 0, off_t(bytes.size()));
    } while (reserved != 0 && errno == EINTR);
  }
  if (reserved != 0) {
    reason = errno == EOPNOTSUPP
                 ? std::string("cannot rewrite it in place: its file system cannot reserve room for "
                               "the new bytes, so it is left as it is")
                 : Reason("cannot make room to rewrite it in place, left as it is", errno);
  } else if (!WriteAll(fd, bytes) || ::ftruncate(fd, off_t(bytes.size())) != 0) {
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
  Attempt attempt = WriteAndRename(target, bytes, info.st_mode & 07777, exists, Placing::kReplace);
  if (attempt.written) {
    RemoveLeftTemporaries(Folder(target), [name = FileName(target)](std::string_view meant) {
      return meant == name;
    });
    return {WriteResult::Status::kWritten, target, {}};
  }
  if (!attempt.refused || !exists) return NotWritten(target, attempt.reason);
  if (std::string failure = WriteInPlace(target, bytes); !failure.empty()) {
    return NotWritten(target, failure);
  }
  std::string reason = "rewritten in place, not atomically: its folder does not let it be replaced";
  ReportOnce(target + ": " + reason);
  return {WriteResult::Status::kWrittenInPlace, target, std::move(reason)};
}

WriteResult WriteNewFileSafely(const std::string& path, std::span<const uint8_t> bytes) {
  if (path.empty()) return NotWritten(path, "no file name");
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 || errno != ENOENT) {
    return {WriteResult::Status::kNotWritten, path, "another file has its name", true};
  }
  Attempt attempt = WriteAndRename(path, bytes, 0, false, Placing::kOnlyNew);
  if (attempt.written) return {WriteResult::Status::kWritten, path, {}};
  if (attempt.taken) return {WriteResult::Status::kNotWritten, path, attempt.reason, true};
  return NotWritten(path, attempt.reason);
}

std::optional<std::string> TemporaryTarget(std::string_view fileName) {
  // NAME.PID-N.tmp
  if (!fileName.ends_with(kTemporaryEnd)) return std::nullopt;
  fileName.remove_suffix(kTemporaryEnd.size());
  const auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view tag = fileName.substr(dot + 1);
  const auto dash = tag.find('-');
  const auto digits = [](std::string_view part) {
    return !part.empty() && part.size() <= 10 &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (dash == std::string_view::npos || !digits(tag.substr(0, dash)) ||
      !digits(tag.substr(dash + 1))) {
    return std::nullopt;
  }
  return std::string(fileName.substr(0, dot));
}

void RemoveLeftTemporaries(const std::string& folder,
                           const std::function<bool(std::string_view target)>& mine) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    const auto meant = TemporaryTarget(name);
    if (!meant || !mine(*meant)) continue;
    const std::string path = folder + "/" + std::string(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {}, named {};
    // Nobody holds it (a writer holds its own until it is renamed or removed), nobody wrote to it
    // for a while, and the name still leads to it.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        std::chrono::system_clock::from_time_t(held.st_mtime) + kLeftTemporaryAge < now &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(listing);
}

WriteResult WriteFileSafely(const std::string& path, std::string_view text) {
  return WriteFileSafely(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool DeleteFileSafely(const std::string& path, std::string& reason) {
  struct stat info {};
  reason.clear();
  if (path.empty()) {
    reason = "no file name";
  } else if (::lstat(path.c_str(), &info) != 0) {
    reason = Reason("cannot look at it", errno);
  } else if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    reason = "not a plain file, left as it is";
  } else if (S_ISREG(info.st_mode) && ::access(path.c_str(), W_OK) != 0) {
    reason = Reason("read-only, left as it is", errno);
  } else if (::unlink(path.c_str()) != 0) {
    reason = Reason("cannot be deleted", errno);
  }
  if (!reason.empty()) {
    std::fprintf(stderr, "zandrelle: %s: not deleted: %s\n", path.c_str(), reason.c_str());
    return false;
  }
  // The removal reaches the disk with the folder.
  const int folder = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

}  // namespace platform
