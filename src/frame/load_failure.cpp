// Loads that name their file when they fail: the platform says only that a load failed, so the
// reason is found by trying to open the file.
#include "frame/load_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/platform.h"

// Wraps the platform's loads so that a failed one throws instead of returning -1. Each loader
// passes its group and path to FailLoad, which settles on a reason and throws a LoadFailure
// carrying all three. The base class is initialised before the members, so the message is built
// while file and reason still hold their text, before they are moved.
LoadFailure::LoadFailure(LoadFailureGroup group, std::string file, std::string reason)
    : std::runtime_error("cannot load " + file + ": " + reason),
      group(group),
      file(std::move(file)),
      reason(std::move(reason)) {}

void FailLoad(LoadFailureGroup group, const char* path, const char* reason) {
  std::string why;
  if (reason != nullptr) {
    why = reason;
  } else if (std::FILE* file = std::fopen(path, "rb"); file == nullptr) {
    // Read errno straight after the failed fopen: a later library call may overwrite it.
    why = std::strerror(errno);
  } else {
    // The file opens, so the platform refused its contents; only the kSounds group gets the sound
    // wording.
    std::fclose(file);
    why = group == LoadFailureGroup::kSounds ? "not a sound the game can play"
                                             : "not a picture the game can show";
  }
  throw LoadFailure(group, path, why);
}

int32_t LoadImageOrFail(LoadFailureGroup group, const char* path) {
  const int handle = LoadImageFile(path, 0);
  if (handle == -1) FailLoad(group, path);
  return handle;
}

void LoadImageCellsOrFail(LoadFailureGroup group, const char* path, int total, int columns,
                          int rows, int cellWidth, int cellHeight, int32_t* handles) {
  if (LoadImageCells(path, total, columns, rows, cellWidth, cellHeight, handles, 0) == -1) {
    FailLoad(group, path);
  }
}

void LoadImageCellsOrFail(LoadFailureGroup group, const char* path, const SheetGrid& grid,
                          int32_t* handles) {
  // handles needs room for grid.Cells() entries: kPlayer, 3 x 2, fills six.
  LoadImageCellsOrFail(group, path, grid.Cells(), grid.columns, grid.rows, grid.cellWidth,
                       grid.cellHeight, handles);
}

int32_t LoadSoundOrFail(LoadFailureGroup group, const char* path, int voices) {
  const int handle = LoadSoundFile(path, voices, -1);
  if (handle == -1) FailLoad(group, path);
  return handle;
}
