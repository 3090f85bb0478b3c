// The controls screen, reached from the title with K (or a controller's Y): every action with its
// keys and its controller button, a reset to the defaults, and the options zandrelle.ini holds.
// Choosing an action's row waits for the next key or button, which becomes the action's (a key
// or button another action had is swapped with it, and the screen says so); Backspace or the
// controller's B give up. Left and right change an option. Everything acts at once and the
// platform keeps it in zandrelle.ini. The laser, ripple and bomb rows follow the configuration
// screen's button assignment: each binds the keys of the button that fires it now.
#include "shell/controls_screen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "frame/game_frame.h"
#include "frame/key_hints.h"
#include "frame/sound_bank.h"
#include "menus/menu_input.h"
#include "platform/platform.h"
#include "records/save_file.h"
#include "shell/shoot_game.h"

namespace {

constexpr int kFirstRowY = 84;
constexpr int kRowHeight = 25;
constexpr int kOptionsGap = 12;  // between the reset row and the options
constexpr int kLabelX = 56;
constexpr int kKeysX = 250;
constexpr int kButtonX = 500;
constexpr int kValueX = 330;
constexpr int kSaidY = 420;

uint32_t White() { return MakeColor(236, 242, 255); }
uint32_t Gold() { return MakeColor(255, 214, 96); }
uint32_t Grey() { return MakeColor(150, 156, 176); }
uint32_t Edge() { return MakeColor(0, 0, 0); }

enum class RowKind : uint8_t { kControl, kActionButton, kReset, kOption };

// The options: each with its values' words, read from and written into PlayerOptions.
struct OptionRow {
  std::array<const char*, 3> values;
  int count;
  int (*get)(const PlayerOptions&);
  void (*set)(PlayerOptions&, int);
};
// clang-format off
constexpr std::array<OptionRow, 4> kOptions = {{
    {{"SHARP", "FIT", "SHARP FIT"}, 3,
     [](const PlayerOptions& o) { return static_cast<int>(o.scaling); },
     [](PlayerOptions& o, int v) { o.scaling = static_cast<ScreenScaling>(v); }},
    {{"LOW", "STANDARD", ""}, 2,
     [](const PlayerOptions& o) { return o.lowInputLatency ? 0 : 1; },
     [](PlayerOptions& o, int v) { o.lowInputLatency = v == 0; }},
    {{"YES", "NO", ""}, 2,
     [](const PlayerOptions& o) { return o.pauseOnFocusLoss ? 0 : 1; },
     [](PlayerOptions& o, int v) { o.pauseOnFocusLoss = v == 0; }},
    {{"NO", "YES", ""}, 2,
     [](const PlayerOptions& o) { return o.reduceFlashing ? 1 : 0; },
     [](PlayerOptions& o, int v) { o.reduceFlashing = v == 1; }},
}};

struct ControlsRow {
  const char* label;
  RowKind kind;
  int what;  // kControl: a Control; kActionButton: the action 0-2; kOption: kOptions' index
};
constexpr auto kRows = std::to_array<ControlsRow>({
    {"UP",                  RowKind::kControl,      static_cast<int>(Control::kUp)},
    {"DOWN",                RowKind::kControl,      static_cast<int>(Control::kDown)},
    {"LEFT",                RowKind::kControl,      static_cast<int>(Control::kLeft)},
    {"RIGHT",               RowKind::kControl,      static_cast<int>(Control::kRight)},
    {"LASER",               RowKind::kActionButton, 0},
    {"RIPPLE",              RowKind::kActionButton, 1},
    {"BOMB / HYPER",        RowKind::kActionButton, 2},
    {"PAUSE",               RowKind::kControl,      static_cast<int>(Control::kPause)},
    {"RESET TO DEFAULTS",   RowKind::kReset,        0},
    {"SCALING",             RowKind::kOption,       0},
    {"INPUT LATENCY",       RowKind::kOption,       1},
    {"PAUSE ON FOCUS LOSS", RowKind::kOption,       2},
    {"REDUCE FLASHING",     RowKind::kOption,       3},
});
// clang-format on
constexpr int kRowCount = static_cast<int>(kRows.size());

int RowY(int row) {
  const bool option = kRows[static_cast<size_t>(row)].kind == RowKind::kOption;
  return kFirstRowY + kRowHeight * row + (option ? kOptionsGap : 0);
}

// The control a row binds: the laser, ripple and bomb rows the button their action fires with.
std::optional<Control> ControlOf(const ControlsRow& row) {
  if (row.kind == RowKind::kControl) return static_cast<Control>(row.what);
  if (row.kind != RowKind::kActionButton) return std::nullopt;
  const int16_t buttons[3] = {actionButton1, actionButton2, actionButton3};
  switch (buttons[row.what]) {
    case kPadButton1:
      return Control::kButton1;
    case kPadButton2:
      return Control::kButton2;
    case kPadButton3:
      return Control::kButton3;
    default:
      return std::nullopt;
  }
}

// The row that binds a control, for saying which action gave a key up.
const char* LabelOf(Control control) {
  for (const ControlsRow& row : kRows) {
    if (ControlOf(row) == control) return row.label;
  }
  return "";
}

std::string Capitals(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string KeyList(const ControlBinding& binding) {
  std::string list;
  for (const std::string& key : binding.keys) list += (list.empty() ? "" : ", ") + key;
  return list.empty() ? "-" : list;
}

// Every row: its action or option, the one pointed at on a band between the menu's marks (a
// stronger band while it waits for a key), and the keys and button bound or the option's value.
void DrawRows(const ShootGame& game, const PlayerOptions& options) {
  const ControlsScreen& screen = game.controls;
  const int32_t font = game.listFont;
  for (int r = 0; r < kRowCount; ++r) {
    const ControlsRow& row = kRows[static_cast<size_t>(r)];
    const int y = RowY(r);
    if (r == screen.cursor) {
      SetBlend(BlendMode::kAlpha, screen.capturing ? 170 : 110);
      FillBox(40, y - 3, 600, y + kRowHeight - 4, MakeColor(24, 72, 180), 1);
      SetBlend(BlendMode::kNone, 0);
      DrawImage(6, y - 6, game.title.menuParts[5], 1);
      DrawImage(602, y - 6, game.title.menuParts[6], 1);
    }
    DrawTextWithFont(kLabelX, y, row.label, White(), font, Edge(), 0);
    if (const auto control = ControlOf(row)) {
      const ControlBinding binding = BindingOf(*control);
      DrawTextWithFont(kKeysX, y, Capitals(KeyList(binding)).c_str(), Gold(), font, Edge(), 0);
      DrawTextWithFont(kButtonX, y, binding.button.empty() ? "-" : binding.button.c_str(), Gold(),
                       font, Edge(), 0);
    } else if (row.kind == RowKind::kOption) {
      const OptionRow& option = kOptions[static_cast<size_t>(row.what)];
      const std::string value = std::string("< ") + option.values[option.get(options)] + " >";
      DrawTextWithFont(kValueX, y, value.c_str(), Gold(), font, Edge(), 0);
    }
  }
}

// Under the rows: the question while a key is awaited for the row pointed at, else what the
// last change did.
void DrawSaidLine(const ShootGame& game, const ControlsRow& row) {
  const ControlsScreen& screen = game.controls;
  if (screen.capturing) {
    const std::string prompt = std::string("PRESS THE NEW KEY OR BUTTON FOR ") + row.label;
    DrawTextWithFont(kLabelX, kSaidY, prompt.c_str(), White(), game.listFont, Edge(), 0);
    DrawTextWithFont(kLabelX, kSaidY + 20, "BACKSPACE OR THE CONTROLLER'S B: CANCEL", Grey(),
                     game.listSmallFont, Edge(), 0);
  } else {
    DrawTextWithFont(kLabelX, kSaidY, screen.said.c_str(), White(), game.listFont, Edge(), 0);
  }
}

// While a key is awaited: the key or button pressed becomes the row's (swapped with the action
// that had it), or the wait was given up; either ends the wait and says what happened.
void FollowCapture(ShootGame& game, const ControlsRow& row) {
  ControlsScreen& screen = game.controls;
  const CapturedInput input = TakeCapture();
  if (input.kind == CapturedInput::Kind::kNothing) return;
  screen.capturing = false;
  game.inputRepeat = 0;  // the key just bound acts once it has been let go
  const auto control = ControlOf(row);
  if (input.kind == CapturedInput::Kind::kCancelled || !control) {
    screen.said = "NOTHING CHANGED";
  } else {
    const auto swapped = Bind(*control, input);
    const std::string name = Capitals(input.name);
    screen.said = swapped ? name + " WAS ON " + LabelOf(*swapped) + ": THE TWO SWAPPED"
                          : name + " NOW ON " + row.label;
  }
  PlayEffect(Sound::kMenuConfirm);
}

}  // namespace

void ShootGame::EnterControls() {
  controls = ControlsScreen{};
  inputRepeat = 1;
  bgShown = BackgroundPicture::kConfig;
  bgTarget = BackgroundPicture::kConfig;
  bgFadeAlpha = 0;
}

void ShootGame::ControlsScene() {
  ControlsScreen& screen = controls;
  PlayMusic(Sound::kTitleMusic);
  DrawImage(0, 0, backgrounds[bgShown], 0);
  DarkenMenuBackground();
  DrawHintText("CONTROLS", 0, 20, {40, 20, 560, 32, HintAlign::kLeft, 0, HintFont::kPrompt, false});
  DrawTextWithFont(kLabelX, 62, "ACTION", Gold(), listSmallFont, Edge(), 0);
  DrawTextWithFont(kKeysX, 62, "KEYS", Gold(), listSmallFont, Edge(), 0);
  DrawTextWithFont(kButtonX, 62, "CONTROLLER", Gold(), listSmallFont, Edge(), 0);
  const PlayerOptions options = CurrentOptions();
  DrawRows(*this, options);
  const ControlsRow& row = kRows[static_cast<size_t>(screen.cursor)];
  DrawSaidLine(*this, row);
  DrawHintText(ActingHint(sheet::hint::kControlsHelp), 0, 456, kTitleHelpPlace);

  if (screen.capturing) {
    FollowCapture(*this, row);
    CountMenuInput(*this, ReadMenuPad());
    return;
  }

  const uint16_t pad = ReadMenuPad();
  const bool mayAct = inputRepeat > 1 && !screen.leaving;
  if (mayAct && (pad == kPadUp || pad == kPadDown)) {
    screen.cursor = (screen.cursor + (pad == kPadUp ? kRowCount - 1 : 1)) % kRowCount;
    PlayEffect(Sound::kMenuCursor);
  }
  const bool confirm = mayAct && pad == static_cast<uint16_t>(actionButton1);
  const bool left = mayAct && pad == kPadLeft;
  const bool right = mayAct && pad == kPadRight;
  if (row.kind == RowKind::kOption && (left || right || confirm)) {
    const OptionRow& option = kOptions[static_cast<size_t>(row.what)];
    PlayerOptions changed = options;
    option.set(changed, (option.get(options) + (left ? option.count - 1 : 1)) % option.count);
    ChangeOptions(changed);
    PlayEffect(Sound::kMenuCursor);
  } else if (confirm && row.kind == RowKind::kReset) {
    ResetBindings();
    screen.said = "EVERY ACTION HAS ITS DEFAULT KEYS AND BUTTON";
    PlayEffect(Sound::kMenuConfirm);
  } else if (confirm && ControlOf(row)) {
    BeginCapture();
    screen.capturing = true;
    screen.said.clear();
    PlayEffect(Sound::kMenuConfirm);
  }
  if (mayAct && pad == static_cast<uint16_t>(actionButton2)) {
    screen.leaving = true;
    PlayEffect(Sound::kMenuConfirm);
    FadeBackgroundTo(BackgroundPicture::kTitle);
  }
  if (confirm || screen.leaving) inputRepeat = 0;
  MenuBackgroundFade();
  if (screen.leaving && BackgroundFadeComplete()) ChangeScene(Scene::kTitle);
  CountMenuInput(*this, pad);
}
