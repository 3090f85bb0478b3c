// The text of zandrelle.ini: its settings, the defaults and the commented default file, reading it
// and rewriting some of its values. Settings are one table, each entry a key and the small function
// that takes its value; the key bindings share one entry per action. Lines are walked in place, so
// a huge line costs one pass over it and no copy. Reading the file from disk, rebinding and writing
// back are settings_edits.cpp.
#include "platform/files/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/files/file_bytes.h"
#include "platform/files/settings_values.h"

namespace platform {
namespace {

using namespace settings_text;

struct ActionInfo {
  const char* key;                    // the setting's key in the file
  std::vector<const char*> defaults;  // default key names
};

const std::array<ActionInfo, kActionCount>& Actions() {
  static const std::array<ActionInfo, kActionCount> actions = {{
      {"key_up", {"Up", "Keypad 8", "W"}},
      {"key_down", {"Down", "Keypad 2", "S"}},
      {"key_left", {"Left", "Keypad 4", "A"}},
      {"key_right", {"Right", "Keypad 6", "D"}},
      {"key_button1", {"Z"}},
      {"key_button2", {"X"}},
      {"key_button3", {"C"}},
      {"key_pause", {"P", "Pause"}},
  }};
  return actions;
}

// SDL's names of the controller buttons, by SDL's numbers for them.
// clang-format off
constexpr std::array<std::string_view, 21> kButtonNames = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
    "rightshoulder", "dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2",
    "paddle3", "paddle4", "touchpad"};
// clang-format on
// The default button of each action, by name.
constexpr std::array<std::string_view, kActionCount> kDefaultButtons = {
    "dpup", "dpdown", "dpleft", "dpright", "a", "b", "x", "start"};


std::vector<int32_t> DefaultKeys(Action action, const KeyLookup& lookup) {
  std::vector<int32_t> keys;
  for (const char* name : Actions()[static_cast<size_t>(action)].defaults) {
    if (const int32_t code = lookup(name); code != 0) keys.push_back(code);
  }
  return keys;
}

// The settings of the file besides the key bindings: the key, its value without a file (none for
// one that has no value until the game keeps one), what it means, what a bad value is told it
// should be, and how a value is taken (false for a bad one). The defaults and the commented
// default file are made from this table.
struct FileSetting {
  const char* key;
  const char* standard;
  const char* meaning;
  const char* expected;
  bool (*take)(std::string_view value, Settings& settings);
};

bool TakeScaling(std::string_view value, Settings& settings) {
  const std::string word = Lower(value);
  for (const Scaling scaling : {Scaling::kSharp, Scaling::kFit, Scaling::kSharpFit}) {
    if (word == ScalingName(scaling)) {
      settings.scaling = scaling;
      return true;
    }
  }
  return false;
}

template <bool Settings::*kFlag>
bool TakeYesNo(std::string_view value, Settings& settings) {
  const auto yes = ParseYesNo(value);
  if (yes) settings.*kFlag = *yes;
  return yes.has_value();
}

bool TakeInputLatency(std::string_view value, Settings& settings) {
  const std::string word = Lower(value);
  if (word != "low" && word != "standard") return false;
  settings.inputLatency = word == "low" ? InputLatency::kLow : InputLatency::kStandard;
  return true;
}

template <WindowSize Settings::*kWindow>
bool TakeWindowSize(std::string_view value, Settings& settings) {
  const auto size = ParseWindowSize(value);
  if (size) settings.*kWindow = *size;
  return size.has_value();
}

constexpr size_t kLargestBoardUrl = 2000;

bool TakeBoardUrl(std::string_view value, Settings& settings) {
  if (!IsBoardUrl(value)) return false;
  settings.boardUrl = value;
  return true;
}

// clang-format off
const auto kFileSettings = std::to_array<FileSetting>({
    {"scaling", "sharp",
     "sharp (whole multiples of the 640x480 picture, crisp pixels), fit (fills the window, "
     "smoothed) or sharp_fit (crisp pixels scaled smoothly to fill the window)",
     "sharp, fit or sharp_fit", TakeScaling},
    {"pause_on_focus_loss", "yes", "yes or no", "yes or no", TakeYesNo<&Settings::pauseOnFocusLoss>},
    {"input_latency", "low",
     "low (keys read as late before each frame as its work allows) or standard", "low or standard",
     TakeInputLatency},
    {"window_size", nullptr, "the window of window mode 9, e.g. 1280x960",
     "WIDTHxHEIGHT, at least 160x120", TakeWindowSize<&Settings::window>},
    {"small_window_size", nullptr, "the same for window mode 8 (three-quarter size)",
     "WIDTHxHEIGHT, at least 160x120", TakeWindowSize<&Settings::smallWindow>},
    {"reduce_flashing", "no", "yes (the screen's large flashes brighten and fade gently) or no",
     "yes or no", TakeYesNo<&Settings::reduceFlashing>},
    {"board_url", nullptr,
     "the score board your replays are sent to from the replays screen (none: nothing is sent)",
     "an http:// or https:// address", TakeBoardUrl},
});
// clang-format on

// The file a player without one gets: each setting with what it means and its default value, then
// the key bindings with theirs.
std::string DefaultFileText() {
  std::string text =
      "# Zandrelle settings. Lines are `key = value`; a line starting with # is a comment.\n";
  for (const FileSetting& setting : kFileSettings) {
    text += std::string("# ") + setting.key + ": " + setting.meaning + "\n";
    if (setting.standard != nullptr)
      text += std::string(setting.key) + " = " + setting.standard + "\n";
  }
  text += "# key_...: key names, several separated by commas (write Comma for the comma key).\n";
  for (const ActionInfo& action : Actions()) {
    std::string names;
    for (const char* name : action.defaults)
      names += (names.empty() ? "" : ", ") + std::string(name);
    text += std::string(action.key) + " = " + names + "\n";
  }
  text +=
      "# pad_...: the controller button of each action (a, b, x, y, start, back, dpup, "
      "leftshoulder ...).\n";
  for (size_t i = 0; i < kActionCount; ++i) {
    text +=
        ButtonSettingOf(static_cast<Action>(i)) + " = " + std::string(kDefaultButtons[i]) + "\n";
  }
  return text;
}

// Calls visit(number, line) for each line of the text, lines without their end.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  int number = 1;
  while (!text.empty()) {
    const auto end = text.find('\n');
    visit(number++, text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

bool IsBoardUrl(std::string_view url) {
  const bool scheme = url.starts_with("http://") || url.starts_with("https://");
  const size_t host = url.find("://") + 3;
  return scheme && url.size() > host && url.size() <= kLargestBoardUrl && url[host] != '/' &&
         std::none_of(url.begin(), url.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

Settings DefaultSettings(const KeyLookup& lookup) {
  Settings settings;
  for (const FileSetting& setting : kFileSettings) {
    if (setting.standard != nullptr) setting.take(setting.standard, settings);
  }
  for (int i = 0; i < kActionCount; ++i) {
    settings.keys[size_t(i)] = DefaultKeys(static_cast<Action>(i), lookup);
    settings.buttons[size_t(i)] = ButtonFromName(kDefaultButtons[size_t(i)]);
  }
  return settings;
}

namespace {

// A zandrelle.ini read line by line over the defaults. It notes the line that bound each action's
// keys and button, so that a key or button two lines want goes to the earlier one, and the
// problems: a junk file holds one on every line, so the first ones are listed, the rest only
// counted.
class SettingsReader {
 public:
  SettingsReader(const KeyLookup& lookup, std::vector<std::string>& problems)
      : lookup_(lookup), problems_(problems), settings_(DefaultSettings(lookup)) {}

  // A line of the file, numbered from 1, without its end.
  void Read(int number, std::string_view line) {
    if (line.size() > kMaxSettingsLine) {
      Problem(number, "longer than " + std::to_string(kMaxSettingsLine) + " characters, ignored");
      return;
    }
    line = Trim(line);
    if (line.empty() || line.front() == '#') return;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      Problem(number, Quote(line) + " is no `key = value`, ignored");
      return;
    }
    const std::string key = Lower(Trim(line.substr(0, equals)));
    const std::string_view value = Trim(line.substr(equals + 1));
    const char* expected = nullptr;  // set for a bad value: what it should have been
    if (const FileSetting* setting = FindSetting(key)) {
      if (!setting->take(value, settings_)) expected = setting->expected;
    } else if (const auto action = ActionNamedBy(key, KeySettingOf)) {
      TakeKeys(number, key, *action, value);
    } else if (const auto action = ActionNamedBy(key, ButtonSettingOf)) {
      if (!TakeButton(number, *action, value)) {
        expected = "a controller button: a, b, x, y, start, back, dpup ... or none";
      }
    } else {
      Problem(number, "unknown setting " + Quote(key) + ", ignored");
    }
    if (expected != nullptr) {
      Problem(number, "bad value " + Quote(value) + " for " + key + " (" + expected +
                          "), the default is used");
    }
  }

  // The settings read, each key and button serving one action; the count of problems not listed
  // ends the list.
  Settings Finish() {
    KeepKeysApart();
    KeepButtonsApart();
    if (unlisted_ > 0) problems_.push_back(std::to_string(unlisted_) + " more problems not listed");
    return std::move(settings_);
  }

 private:
  static const FileSetting* FindSetting(std::string_view key) {
    const auto setting = std::find_if(kFileSettings.begin(), kFileSettings.end(),
                                      [&](const FileSetting& entry) { return key == entry.key; });
    return setting == kFileSettings.end() ? nullptr : &*setting;
  }
  // The action whose setting, as settingOf names it, the key is.
  static std::optional<size_t> ActionNamedBy(std::string_view key,
                                             std::string (*settingOf)(Action)) {
    for (size_t i = 0; i < kActionCount; ++i) {
      if (key == settingOf(static_cast<Action>(i))) return i;
    }
    return std::nullopt;
  }

  void Problem(int line, const std::string& what) {
    if (listed_ == kMaxSettingsProblems) {
      ++unlisted_;
      return;
    }
    ++listed_;
    problems_.push_back("line " + std::to_string(line) + ": " + what);
  }

  // An action's keys; a list with a name that is not a key gives the action its defaults.
  void TakeKeys(int number, std::string_view key, size_t action, std::string_view value) {
    std::vector<int32_t> keys;
    std::string unknown;
    if (!ParseKeyList(value, lookup_, keys, unknown)) {
      Problem(number, (unknown.empty() ? std::string("an empty key name")
                                       : "unknown key name " + Quote(unknown)) +
                          " for " + std::string(key) + ", its default keys are used");
      settings_.keys[action] = DefaultKeys(static_cast<Action>(action), lookup_);
      bindingLine_[action] = 0;
      return;
    }
    settings_.keys[action] = std::move(keys);
    bindingLine_[action] = number;
  }

  // An action's controller button, or none; false for a name that is neither.
  bool TakeButton(int number, size_t action, std::string_view value) {
    const std::string name = Lower(value);
    const int button = name == "none" ? kNoButton : ButtonFromName(name);
    if (button == kNoButton && name != "none") return false;
    settings_.buttons[action] = button;
    buttonLine_[action] = number;
    return true;
  }

  // A key serves one action only. The file's bindings claim their keys in the order of their
  // lines; one that wants a key already claimed goes back to its defaults. Defaults then take
  // their keys, less those the file gave to another action.
  void KeepKeysApart() {
    std::vector<size_t> bound;
    for (size_t i = 0; i < kActionCount; ++i) {
      if (bindingLine_[i] != 0) bound.push_back(i);
    }
    std::sort(bound.begin(), bound.end(),
              [&](size_t a, size_t b) { return bindingLine_[a] < bindingLine_[b]; });
    std::vector<int32_t> taken;
    auto isTaken = [&](int32_t code) {
      return std::find(taken.begin(), taken.end(), code) != taken.end();
    };
    for (const size_t i : bound) {
      const auto& keys = settings_.keys[i];
      if (std::any_of(keys.begin(), keys.end(), isTaken)) {
        Problem(bindingLine_[i], std::string("a key of ") + Actions()[i].key +
                                     " is bound to another action, its default keys are used");
        bindingLine_[i] = 0;
        continue;
      }
      taken.insert(taken.end(), keys.begin(), keys.end());
    }
    for (size_t i = 0; i < kActionCount; ++i) {
      if (bindingLine_[i] != 0) continue;
      settings_.keys[i] = DefaultKeys(static_cast<Action>(i), lookup_);
      std::erase_if(settings_.keys[i], isTaken);
    }
  }

  // A controller button serves one action too: the later line gives way, to its action's default
  // button where that is free, else to none.
  void KeepButtonsApart() {
    auto& buttons = settings_.buttons;
    for (size_t i = 0; i < kActionCount; ++i) {
      for (size_t j = 0; j < kActionCount; ++j) {
        const int button = buttons[i];
        if (i == j || button == kNoButton || buttons[j] != button) continue;
        const size_t later = buttonLine_[i] >= buttonLine_[j] ? i : j;
        if (buttonLine_[later] != 0) {
          Problem(buttonLine_[later], "the button of " +
                                          ButtonSettingOf(static_cast<Action>(later)) +
                                          " is bound to another action, its default is used");
        }
        const int standard = ButtonFromName(kDefaultButtons[later]);
        const bool free = std::find(buttons.begin(), buttons.end(), standard) == buttons.end();
        buttons[later] = free ? standard : kNoButton;
        buttonLine_[later] = 0;
      }
    }
  }

  const KeyLookup& lookup_;
  std::vector<std::string>& problems_;
  Settings settings_;
  std::array<int, kActionCount> bindingLine_{};  // line that bound each action; 0: its default
  std::array<int, kActionCount> buttonLine_{};   // line that gave each action its button
  size_t listed_ = 0;                            // problems listed
  size_t unlisted_ = 0;                          // and those only counted
};

}  // namespace

Settings ParseSettings(std::string_view text, const KeyLookup& lookup,
                       std::vector<std::string>& problems) {
  SettingsReader reader(lookup, problems);
  ForEachLine(text, [&](int number, std::string_view line) { reader.Read(number, line); });
  return reader.Finish();
}

std::string UpdateSettingsText(std::string_view text,
                               const std::vector<std::pair<std::string, std::string>>& values) {
  std::string source = text.empty() ? DefaultFileText() : std::string(text);
  std::vector<bool> written(values.size(), false);
  std::string out;
  out.reserve(source.size() + 64);
  ForEachLine(source, [&](int, std::string_view line) {
    const std::string_view trimmed = Trim(line);
    const auto equals = trimmed.find('=');
    if (line.size() <= kMaxSettingsLine && !trimmed.empty() && trimmed.front() != '#' &&
        equals != std::string_view::npos) {
      const std::string key = Lower(Trim(trimmed.substr(0, equals)));
      for (size_t i = 0; i < values.size(); ++i) {
        if (key == values[i].first) {
          out += values[i].first + " = " + values[i].second + "\n";
          written[i] = true;
          return;
        }
      }
    }
    out += line;
    out += '\n';
  });
  for (size_t i = 0; i < values.size(); ++i) {
    if (!written[i]) out += values[i].first + " = " + values[i].second + "\n";
  }
  return out;
}

std::string KeySettingOf(Action action) { return Actions()[static_cast<size_t>(action)].key; }

std::string ButtonSettingOf(Action action) { return "pad_" + KeySettingOf(action).substr(4); }

std::string_view ButtonName(int button) {
  if (button < 0 || button >= static_cast<int>(kButtonNames.size())) return {};
  return kButtonNames[static_cast<size_t>(button)];
}

int ButtonFromName(std::string_view name) {
  const std::string lower = Lower(name);
  for (size_t i = 0; i < kButtonNames.size(); ++i) {
    if (lower == kButtonNames[i]) return static_cast<int>(i);
  }
  return kNoButton;
}

std::string_view ScalingName(Scaling scaling) {
  switch (scaling) {
    case Scaling::kFit:
      return "fit";
    case Scaling::kSharpFit:
      return "sharp_fit";
    case Scaling::kSharp:
      break;
  }
  return "sharp";
}

}  // namespace platform
