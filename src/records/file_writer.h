// Writing a player's file (save.dat) whole, so that a crash or a full disk never leaves it damaged:
// a temporary file beside it, flushed to the disk, renamed over it. Files that cannot be replaced
// that way are handled as their owner meant them: a read-only file is left alone, a writable file
// in a folder the player cannot write is rewritten in place, and a link is written through.
#pragma once

#include <cstdint>
#include <span>

// Writes `bytes` as the whole of the file at `path`; false when nothing could be written. Each
// trouble (a read-only file, a write that was not atomic) is reported once per run on standard
// error, with the file's path.
bool WriteFileSafely(const char* path, std::span<const uint8_t> bytes);
