// Whole files of DATA read into memory, with a size above which a file is refused: a damaged or
// foreign file must not make the game allocate whatever it is long. Every file the game reads is
// opened here, and only when it is a plain file: a pipe or a device under a file's name would
// hold the game (a pipe nobody writes to never ends, nor does a read of /dev/zero).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The file at path opened for reading, when it is a plain file (links followed); nothing but a
// look at what the name leads to happens otherwise, and never a wait. Null when it cannot be
// opened, with errno as open left it (ENOENT: there is none), or EINVAL for a name that leads to
// something else than a plain file (a folder, a pipe, a device).
std::FILE* OpenPlainFile(const char* path);
// Why OpenPlainFile failed, from the errno it left.
std::string OpenFailure(int error);

// The bytes of the file at path, in one read of the size it has; empty when the file cannot be
// read, is empty, or holds more than maxBytes.
std::vector<uint8_t> ReadWholeFile(const char* path, size_t maxBytes);

}  // namespace platform
