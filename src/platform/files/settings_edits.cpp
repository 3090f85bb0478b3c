// zandrelle.ini in the running game: read from disk at start-up, its keys and buttons rebound as
// the player asks on the controls screen, and the lines that changed written back through the
// safe writer. The text itself (its settings, defaults, reading and rewriting) is
// settings_file.cpp.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/file_bytes.h"
#include "platform/files/file_writer.h"
#include "platform/files/settings_file.h"

namespace platform {

std::optional<Action> BindKey(Settings& settings, Action action, int32_t key) {
  auto& mine = settings.keys[static_cast<size_t>(action)];
  const std::optional<int32_t> former =
      mine.empty() ? std::nullopt : std::optional<int32_t>(mine.front());
  std::optional<Action> swapped;
  for (size_t i = 0; i < kActionCount; ++i) {
    auto& theirs = settings.keys[i];
    const auto at = std::find(theirs.begin(), theirs.end(), key);
    if (static_cast<Action>(i) == action || at == theirs.end()) continue;
    swapped = static_cast<Action>(i);
    if (former) {
      *at = *former;
    } else {
      theirs.erase(at);
    }
  }
  if (former) mine.erase(mine.begin());
  std::erase(mine, key);
  mine.insert(mine.begin(), key);
  return swapped;
}

std::optional<Action> BindButton(Settings& settings, Action action, int button) {
  auto& buttons = settings.buttons;
  const int former = buttons[static_cast<size_t>(action)];
  std::optional<Action> swapped;
  for (size_t i = 0; i < kActionCount; ++i) {
    if (static_cast<Action>(i) == action || buttons[i] != button) continue;
    swapped = static_cast<Action>(i);
    buttons[i] = former;
  }
  buttons[static_cast<size_t>(action)] = button;
  return swapped;
}

std::vector<std::pair<std::string, std::string>> ControlLines(
    const Settings& settings, const std::function<std::string(int32_t key)>& keyName) {
  std::vector<std::pair<std::string, std::string>> lines;
  lines.emplace_back("scaling", ScalingName(settings.scaling));
  lines.emplace_back("input_latency", InputLatencyName(settings.inputLatency));
  lines.emplace_back("pause_on_focus_loss", YesNo(settings.pauseOnFocusLoss));
  lines.emplace_back("reduce_flashing", YesNo(settings.reduceFlashing));
  for (size_t i = 0; i < kActionCount; ++i) {
    std::vector<std::string> names;
    for (const int32_t key : settings.keys[i]) names.push_back(keyName(key));
    // An action left without keys is not written: the file would give it its defaults.
    if (!names.empty())
      lines.emplace_back(KeySettingOf(static_cast<Action>(i)), FormatKeyList(names));
    const std::string_view button = ButtonName(settings.buttons[i]);
    lines.emplace_back(ButtonSettingOf(static_cast<Action>(i)),
                       button.empty() ? "none" : std::string(button));
  }
  return lines;
}

std::string_view InputLatencyName(InputLatency latency) {
  return latency == InputLatency::kLow ? "low" : "standard";
}

std::string_view YesNo(bool yes) { return yes ? "yes" : "no"; }

std::string FormatKeyList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    if (!list.empty()) list += ", ";
    list += name.find(',') == std::string::npos ? name : "Comma";
  }
  return list;
}

std::string FormatWindowSize(WindowSize size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::optional<std::string> ReadSettingsFile(const std::filesystem::path& path,
                                            std::vector<std::string>& problems, bool* whole) {
  if (whole != nullptr) *whole = true;
  auto notWhole = [&](const std::string& what) {
    problems.push_back(what);
    if (whole != nullptr) *whole = false;
  };
  std::FILE* file = OpenPlainFile(path.c_str());
  if (file == nullptr) {
    // Missing (or a link to a file not made yet): the defaults, and a file made when written.
    if (errno == ENOENT) return std::nullopt;
    notWhole(std::string("cannot be read (") + OpenFailure(errno) +
             "), the defaults are used and the file is left as it is");
    return std::nullopt;
  }
  // One byte past the limit tells a file over it, whatever size the system reports.
  std::string text(kMaxSettingsFile + 1, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    notWhole("could not be read whole, it is left as it is");
  } else if (text.size() > kMaxSettingsFile) {
    text.resize(kMaxSettingsFile);
    notWhole("longer than " + std::to_string(kMaxSettingsFile >> 20) +
             " MB, the rest ignored and the file left as it is");
  }
  text.shrink_to_fit();
  return text;
}

WriteResult WriteSettingsFile(const std::filesystem::path& path, std::string_view text,
                              bool readWhole) {
  if (!readWhole) {
    return RefuseToWrite(path.string(), "it was not read whole, so it is left as it is");
  }
  return WriteFileSafely(path.string(), text);
}

}  // namespace platform
