// Writing a file the player keeps (save.dat, zandrelle.ini, replays, screenshots) whole, so that a
// crash or a full disk never leaves it damaged: a temporary file beside it, flushed and synced to
// the disk, renamed over it. Files that cannot be replaced that way are handled as their owner meant
// them: a link is written through to the file it leads to, a read-only file is left alone, a file
// that cannot be read is never replaced, and a writable file in a folder the player cannot write is
// rewritten in place. Every write that keeps nothing says so on standard error, naming the file.
// The one way to delete such a file lives here too, under the same rules.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct WriteResult {
  enum class Status {
    kWritten,         // replaced whole (or made), atomically
    kWrittenInPlace,  // rewritten where it is: its folder does not let it be replaced
    kNotWritten,      // nothing was written; the file is as it was
  };
  Status status = Status::kNotWritten;
  std::string path;    // the file meant: the one the path's links lead to
  std::string reason;  // why nothing was written, or why in place; empty when written atomically
  bool nameTaken = false;  // WriteNewFileSafely: another file has the name (nothing said)

  bool Kept() const { return status != Status::kNotWritten; }
  explicit operator bool() const { return Kept(); }
};

// Writes `bytes` as the whole of the file at `path`. A write that keeps nothing, and one that was
// not atomic, is said on standard error in one line naming the file and the reason (each such line
// once per run).
WriteResult WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes);
WriteResult WriteFileSafely(const std::string& path, std::string_view text);

// Writes `bytes` as a new file at `path`, the same way, but only while no other file has that name:
// another file that has it, or takes it while this one is written, is never replaced (nameTaken,
// nothing said, so the caller can try another name). Other failures are said as above.
WriteResult WriteNewFileSafely(const std::string& path, std::span<const uint8_t> bytes);

// The writer's temporary files are named TARGET.PID-N.tmp, so two instances of the game never write
// into one. The file a temporary name was meant to become; nothing for any other name.
std::optional<std::string> TemporaryTarget(std::string_view fileName);
// Removes, from `folder`, the writer's temporary files whose target `mine` accepts that a write cut
// short left behind: no writer holds them and nobody wrote to them for a minute. A successful
// write does this for its own target.
void RemoveLeftTemporaries(const std::string& folder,
                           const std::function<bool(std::string_view target)>& mine);

// A result that keeps nothing, for a file its caller must not replace (one it could not read
// whole), said on standard error like the writer's own failures.
WriteResult RefuseToWrite(const std::string& path, const std::string& reason);

// Deletes a file the player chose to delete (a replay, from the replays screen): the name itself,
// so a link goes and the file it leads to stays. A read-only file is left as it is, as the writer
// leaves it, and so is anything that is not a plain file or a link. False with the reason when
// nothing was deleted, said on standard error naming the file.
bool DeleteFileSafely(const std::string& path, std::string& reason);

}  // namespace platform
