// A failed start-up load: thrown by the loaders, caught once by GameFrame::Run, which shows the
// game's message box and writes one line on standard error naming the file and the reason. The
// group says which part of the game's pictures or sounds failed; its number is the game's own
// load-failure value.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "frame/sprite_sheets.h"

enum class LoadFailureGroup : int32_t {
  kPlayer = -1,   // player ship pictures
  kEnemies = -2,  // enemy pictures
  kEffects = -3,  // effect and item pictures
  kShell = -4,    // the shell's pictures
  kSounds = -5,   // sounds
};

class LoadFailure : public std::runtime_error {
 public:
  LoadFailure(LoadFailureGroup group, std::string file, std::string reason);

  LoadFailureGroup group;
  std::string file;    // the path as the game asked for it, e.g. "DATA/logo.wav"
  std::string reason;  // why, in words
};

// Throws the group's LoadFailure for path. Without a reason it tells a file that cannot be opened
// (the system's words) from one that opens but is not a picture or sound the game can use.
[[noreturn]] void FailLoad(LoadFailureGroup group, const char* path, const char* reason = nullptr);

// The platform's loads, throwing the group's LoadFailure when they fail.
int32_t LoadImageOrFail(LoadFailureGroup group, const char* path);
void LoadImageCellsOrFail(LoadFailureGroup group, const char* path, int total, int columns,
                          int rows, int cellWidth, int cellHeight, int32_t* handles);
// The cells of a grid of sprite_sheets.h: handles takes grid.Cells() of them.
void LoadImageCellsOrFail(LoadFailureGroup group, const char* path, const SheetGrid& grid,
                          int32_t* handles);
int32_t LoadSoundOrFail(LoadFailureGroup group, const char* path, int voices);
