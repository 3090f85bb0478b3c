// The controls and options a backend keeps for the player when no device of its own keeps them
// (the headless and recording backends): the key bindings by name, the controller buttons, a key
// capture for the controls screen and the options it changes, all in memory for the run.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/files/settings_file.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Key names stand for themselves: a key's code is its place in this list, plus one.
std::vector<std::string>& KeyNamesSeen() {
  static std::vector<std::string> names;
  return names;
}
int32_t KeyCodeOf(std::string_view name) {
  auto& names = KeyNamesSeen();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int32_t>(i + 1);
  }
  names.emplace_back(name);
  return static_cast<int32_t>(names.size());
}
std::string KeyNameOf(int32_t code) {
  const auto& names = KeyNamesSeen();
  return code >= 1 && static_cast<size_t>(code) <= names.size() ? names[size_t(code - 1)] : "";
}

struct MemoryControls {
  Settings settings = DefaultSettings(KeyCodeOf);
  bool capturing = false;
  int padAtCapture = 0;  // pad bits held when the capture began or last looked
};
MemoryControls& Memory() {
  static MemoryControls controls;
  return controls;
}

// The action of a pad bit or of the pause; none for anything else.
std::optional<size_t> ActionOf(int binding) {
  constexpr int kBits[kControlCount] = {kPadUp,      kPadDown,    kPadLeft,    kPadRight,
                                        kPadButton1, kPadButton2, kPadButton3, kPauseKeyBinding};
  for (size_t i = 0; i < kControlCount; ++i) {
    if (kBits[i] == binding) return i;
  }
  return std::nullopt;
}

std::string Capitals(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void ResetMemoryControls() { Memory() = MemoryControls{}; }

std::string Backend::BoundKeyName(int binding) {
  const auto action = ActionOf(binding);
  if (!action) return "";
  const auto& keys = Memory().settings.keys[*action];
  return keys.empty() ? "" : KeyNameOf(keys.front());
}

std::string Backend::BoundButtonName(int binding) {
  const auto action = ActionOf(binding);
  return action ? Capitals(ButtonName(Memory().settings.buttons[*action])) : "";
}

ControlBinding Backend::BindingOf(Control control) {
  const auto i = static_cast<size_t>(control);
  ControlBinding binding;
  for (const int32_t key : Memory().settings.keys[i]) binding.keys.push_back(KeyNameOf(key));
  binding.button = Capitals(ButtonName(Memory().settings.buttons[i]));
  return binding;
}

void Backend::BeginCapture() {
  Memory().capturing = true;
  Memory().padAtCapture = ReadMenuInput();
}

CapturedInput Backend::TakeCapture() {
  MemoryControls& m = Memory();
  if (!m.capturing) return {};
  const int pad = ReadMenuInput();
  const int pressed = pad & ~m.padAtCapture;
  m.padAtCapture = pad;
  if ((pressed & kMenuBack) != 0) {
    m.capturing = false;
    return {CapturedInput::Kind::kCancelled, 0, ""};
  }
  constexpr std::pair<int, const char*> kTodaysKeys[] = {
      {kPadUp, "Up"},     {kPadDown, "Down"}, {kPadLeft, "Left"}, {kPadRight, "Right"},
      {kPadButton1, "Z"}, {kPadButton2, "X"}, {kPadButton3, "C"}};
  for (const auto& [bit, name] : kTodaysKeys) {
    if ((pressed & bit) == 0) continue;
    m.capturing = false;
    return {CapturedInput::Kind::kKey, KeyCodeOf(name), name};
  }
  return {};
}

std::optional<Control> Backend::Bind(Control control, const CapturedInput& input) {
  Settings& settings = Memory().settings;
  const auto action = static_cast<Action>(control);
  std::optional<Action> swapped;
  // Bound by name: a key's code here is its name's place in KeyNamesSeen.
  if (input.kind == CapturedInput::Kind::kKey) {
    swapped = BindKey(settings, action, KeyCodeOf(input.name));
  }
  if (input.kind == CapturedInput::Kind::kButton) {
    swapped = BindButton(settings, action, ButtonFromName(input.name));
  }
  if (!swapped) return std::nullopt;
  return static_cast<Control>(*swapped);
}

void Backend::ResetBindings() {
  const Settings defaults = DefaultSettings(KeyCodeOf);
  Memory().settings.keys = defaults.keys;
  Memory().settings.buttons = defaults.buttons;
}

PlayerOptions Backend::Options() { return OptionsOf(Memory().settings); }
void Backend::SetOptions(const PlayerOptions& options) { TakeOptions(options, Memory().settings); }

static_assert(static_cast<int>(Scaling::kSharpFit) == static_cast<int>(ScreenScaling::kSharpFit));
static_assert(static_cast<int>(Action::kPause) == static_cast<int>(Control::kPause));

PlayerOptions OptionsOf(const Settings& settings) {
  PlayerOptions options;
  options.scaling = static_cast<ScreenScaling>(settings.scaling);
  options.lowInputLatency = settings.inputLatency == InputLatency::kLow;
  options.pauseOnFocusLoss = settings.pauseOnFocusLoss;
  options.reduceFlashing = settings.reduceFlashing;
  return options;
}

void TakeOptions(const PlayerOptions& options, Settings& settings) {
  settings.scaling = static_cast<Scaling>(options.scaling);
  settings.inputLatency = options.lowInputLatency ? InputLatency::kLow : InputLatency::kStandard;
  settings.pauseOnFocusLoss = options.pauseOnFocusLoss;
  settings.reduceFlashing = options.reduceFlashing;
}

}  // namespace platform
