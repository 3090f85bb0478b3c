// zandrelle.ini, beside save.dat: the player's settings that save.dat's fixed record has no room
// for (window size and scaling, pause on a lost focus, keyboard bindings). Text lines `key =
// value`,
// `#` comments. Whatever cannot be used (an unknown key, a bad value, an unknown key name, a key
// bound to two actions, an overlong line) is reported and its default used; the rest still counts.
// The parser knows no SDL: key names are looked up through a function the caller passes in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/file_writer.h"

namespace platform {

// The actions keys are bound to, in the order of the file's key_ settings.
enum class Action : int { kUp, kDown, kLeft, kRight, kButton1, kButton2, kButton3, kPause };
constexpr int kActionCount = 8;

enum class Scaling { kSharp, kFit };

// When a frame reads its input: low, a margin before its present (as late as the measured frame
// cost allows); standard, right after the previous present.
enum class InputLatency { kLow, kStandard };

struct WindowSize {
  int width = 0;  // in the desktop's units (points); 0 x 0: the window mode's own size
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

struct Settings {
  Scaling scaling = Scaling::kSharp;  // sharp: whole multiples where one fits; fit: smooth
  bool pauseOnFocusLoss = true;
  InputLatency inputLatency = InputLatency::kLow;
  WindowSize window;       // the window of window mode 9 as the player last sized it
  WindowSize smallWindow;  // the same for window mode 8 (three-quarter size)
  // Key codes bound to each action (indexed by Action); several per action.
  std::array<std::vector<int32_t>, kActionCount> keys;
};

// A key name (e.g. "Left Shift", "W", "Keypad 8") to its key code; 0 for a name it does not know.
using KeyLookup = std::function<int32_t(std::string_view name)>;

// The settings without a file: today's keys plus W/A/S/D, the key names looked up.
Settings DefaultSettings(const KeyLookup& lookup);

// Reads the text of zandrelle.ini over the defaults. Everything it ignores is added to `problems`,
// one line each, naming the line of the file.
Settings ParseSettings(std::string_view text, const KeyLookup& lookup,
                       std::vector<std::string>& problems);

// The text with each named setting's value replaced (on every line that sets it, as the last one
// counts) or appended when absent; every other line, comments included, is kept as it was. An empty
// text gets the commented default file first.
std::string UpdateSettingsText(std::string_view text,
                               const std::vector<std::pair<std::string, std::string>>& values);

// "1280x960".
std::string FormatWindowSize(WindowSize size);

// The longest line read; longer ones are reported and skipped.
constexpr size_t kMaxSettingsLine = 4096;
// The most of the file read; a larger file is read up to here, the rest reported, and the file
// never rewritten (the game did not see all of it).
constexpr size_t kMaxSettingsFile = 1 << 20;
// Problems ParseSettings lists one by one; the rest are counted in one last line.
constexpr size_t kMaxSettingsProblems = 20;

// The file's text, or nothing when it does not exist; a file that cannot be read whole adds a
// problem, gives what could be read and sets `whole` false: it must then never be rewritten.
std::optional<std::string> ReadSettingsFile(const std::filesystem::path& path,
                                            std::vector<std::string>& problems,
                                            bool* whole = nullptr);
// Writes the text with the safe writer (a temporary file beside it, synced and renamed over it; a
// link written through; a read-only file left alone). `readWhole` false (the file was not read
// whole at start-up) refuses, so what the game never saw is never lost.
WriteResult WriteSettingsFile(const std::filesystem::path& path, std::string_view text,
                              bool readWhole);

}  // namespace platform
