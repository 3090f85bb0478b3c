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
#include "platform/platform.h"

namespace platform {

// The actions keys are bound to, in the order of the file's key_ settings.
enum class Action : int { kUp, kDown, kLeft, kRight, kButton1, kButton2, kButton3, kPause };
constexpr int kActionCount = 8;

// sharp: whole multiples, nearest-pixel; fit: as large as fits, smoothed; sharp_fit: nearest-pixel
// up to the smallest whole multiple that covers the window, then smoothly down to what fits.
enum class Scaling { kSharp, kFit, kSharpFit };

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
  // The score board replays are sent to (http:// or https://); empty: none, and the game makes no
  // network connection at all.
  std::string boardUrl;
  // Key codes bound to each action (indexed by Action); several per action.
  std::array<std::vector<int32_t>, kActionCount> keys;
  // The controller button bound to each action (SDL's button numbers, kNoButton for none).
  std::array<int, kActionCount> buttons{};
  bool reduceFlashing = false;  // large flashes of the screen drawn gently
};

constexpr int kNoButton = -1;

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

// True for a score board's address: http:// or https://, a host, no spaces or control characters,
// at most 2,000 characters.
bool IsBoardUrl(std::string_view url);

// "1280x960".
std::string FormatWindowSize(WindowSize size);

// Binds a key as the action's first key, in place of the first it had. An action that had the key
// gets that former first key in its place (or just loses the key): the two swap. Returns that
// action.
std::optional<Action> BindKey(Settings& settings, Action action, int32_t key);
// The same for the action's controller button.
std::optional<Action> BindButton(Settings& settings, Action action, int button);
// The lines UpdateSettingsText writes for every binding and the options the controls screen shows,
// the keys named by keyName.
std::vector<std::pair<std::string, std::string>> ControlLines(
    const Settings& settings, const std::function<std::string(int32_t key)>& keyName);

// The options of platform.h as the settings hold them, and back.
PlayerOptions OptionsOf(const Settings& settings);
void TakeOptions(const PlayerOptions& options, Settings& settings);
// The controls and options where no device keeps them (the headless runner, tests) back to their
// defaults.
void ResetMemoryControls();

// The file's key of an action's keys ("key_button1") and of its controller button ("pad_button1").
std::string KeySettingOf(Action action);
std::string ButtonSettingOf(Action action);
// A controller button's name as the file writes it (SDL's: "a", "start", "dpup"), empty for an
// unknown number; and the number of a name, kNoButton for an unknown one.
std::string_view ButtonName(int button);
int ButtonFromName(std::string_view name);
// A list of keys as the file writes it, from their names ("Comma" for the comma key).
std::string FormatKeyList(const std::vector<std::string>& names);
// The values UpdateSettingsText writes for the options shown on the controls screen.
std::string_view ScalingName(Scaling scaling);
std::string_view InputLatencyName(InputLatency latency);
std::string_view YesNo(bool yes);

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
