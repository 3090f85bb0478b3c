// The configuration screen: window mode, music and effect volumes, the frame-rate display,
// brightness, a music test, the assignment of the three action buttons and a reset to the standard
// values. The screen is one table of rows, each a setting of kSettings (whose range rule it keeps),
// how its value is drawn, what left and right do and what the first button does; ConfigScene walks
// the frame's steps over it. Changes act at once; the scene change back to the title writes them
// to save.dat.
#include "menus/config_screen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "frame/game_frame.h"
#include "frame/key_hints.h"
#include "frame/sound_bank.h"
#include "menus/menu_game.h"
#include "menus/menu_input.h"
#include "platform/platform.h"
#include "records/save_file.h"

namespace {

// config_font.bmp's glyphs (sheet::kConfigGlyphs): the rows' labels first, then the values.
constexpr int kWindowGlyphs = 0;  // window modes 8-10 are glyphs 8-10
constexpr int kOnGlyph = 11;
constexpr int kOffGlyph = 12;
constexpr int kPerCentGlyph = 13;
constexpr int kNumberGlyphs = 14;    // 0-10
constexpr int kFiveStepGlyphs = 25;  // 15-100 in steps of 5
constexpr int kTrackGlyphs = 43;     // the music test's pieces
constexpr int kActionGlyphs = 48;    // the captions of actions 1-3
constexpr int kButtonGlyphs = 51;    // the buttons 16, 32, 64

// Where things lie: rows one line of 32 pixels apart from the first; the cursor mark 5 pixels
// above a row's label; the value, the per-cent sign and the button lines to the right.
constexpr int kLabelX = 89, kFirstLineY = 115, kLineHeight = 32;
constexpr int kCursorX = 57, kCursorAbove = 5;
constexpr int kValueX = 249, kPerCentX = 290;
constexpr int kActionX = 121, kButtonX = 281, kEditMarkAbove = 2;

// How a row shows its value to the right of its label.
enum class Shown : uint8_t {
  kNothing,
  kNumbered,    // glyph firstGlyph + value
  kOnOff,       // 1 on, 0 off
  kPerCent,     // 0-10 and 15-100 in steps of 5, then the per-cent sign
  kButtonRows,  // a line below for each action: its caption and its button
};
// What left and right do: nothing, add -step / +step, or switch between 1 and 0.
enum class Adjust : uint8_t { kNothing, kStep, kToggle };
// What the first button does on a row.
enum class Press : uint8_t { kNothing, kPlayMusicTest, kAssignButtons, kReset };

struct ConfigRow {
  int label;                         // the glyph of its label
  std::optional<SettingId> setting;  // the setting shown and changed, with its range rule
  Shown shown;
  int firstGlyph;  // kNumbered: the glyph of value 0
  Adjust adjust;
  int step;
  Press press;
};

constexpr int kButtonCount = 3;

// clang-format off
constexpr auto kRows = std::to_array<ConfigRow>({
//  label setting                 shown               firstGlyph     adjust           step press
    {0,   kWindowModeSetting,     Shown::kNumbered,   kWindowGlyphs, Adjust::kStep,    1, Press::kNothing},
    {1,   kMusicVolumeSetting,    Shown::kNumbered,   kNumberGlyphs, Adjust::kStep,    1, Press::kNothing},
    {2,   kEffectVolumeSetting,   Shown::kNumbered,   kNumberGlyphs, Adjust::kStep,    1, Press::kNothing},
    {3,   kShowFrameRateSetting,  Shown::kOnOff,      0,             Adjust::kToggle,  0, Press::kNothing},
    {4,   kBrightnessSetting,     Shown::kPerCent,    0,             Adjust::kStep,    5, Press::kNothing},
    {5,   kMusicTestTrackSetting, Shown::kNumbered,   kTrackGlyphs,  Adjust::kStep,    1, Press::kPlayMusicTest},
    {6,   std::nullopt,           Shown::kButtonRows, 0,             Adjust::kNothing, 0, Press::kAssignButtons},
    {7,   std::nullopt,           Shown::kNothing,    0,             Adjust::kNothing, 0, Press::kReset},
});
// clang-format on
constexpr auto kLastRow = static_cast<int16_t>(kRows.size() - 1);

// The pieces of the music test, by musicTestTrack.
constexpr std::array<Sound, 5> kMusicTestTracks = {Sound::kTitleMusic, Sound::kBattleMusic1,
                                                   Sound::kBattleMusic2, Sound::kBattleMusic3,
                                                   Sound::kNameEntryMusic};

constexpr std::array<SettingId, kButtonCount> kButtonSettings = {
    kActionButton1Setting, kActionButton2Setting, kActionButton3Setting};
constexpr std::array<int16_t, kButtonCount> kButtonBits = {16, 32, 64};
// The keys the glyphs of kButtonBits name: today's keys of the buttons.
constexpr std::array<const char*, kButtonCount> kButtonGlyphKeys = {"Z", "X", "C"};

// The screen lines a row takes: its own, and the button row's action lines below it.
constexpr int LinesOf(const ConfigRow& row) {
  return row.shown == Shown::kButtonRows ? 1 + kButtonCount : 1;
}

// The line a row's label stands on, counted from the first.
constexpr int FirstLineOf(int row) {
  int line = 0;
  for (size_t r = 0; r < kRows.size() && static_cast<int>(r) < row; ++r) line += LinesOf(kRows[r]);
  return line;
}
constexpr int LineY(int line) { return kFirstLineY + kLineHeight * line; }
constexpr int RowY(int row) { return LineY(FirstLineOf(row)); }

constexpr int kButtonRow = [] {
  for (size_t r = 0; r < kRows.size(); ++r) {
    if (kRows[r].shown == Shown::kButtonRows) return static_cast<int>(r);
  }
  return -1;
}();
// The line of action i's caption and button.
constexpr int ButtonLineY(int i) { return LineY(FirstLineOf(kButtonRow) + 1 + i); }

// The row under the cursor; none for a cursor off the table (never once the frame has run).
const ConfigRow* RowUnderCursor(const ConfigScreen& config) {
  const bool onTable = config.cursor >= 0 && config.cursor <= kLastRow;
  return onTable ? &kRows[static_cast<size_t>(config.cursor)] : nullptr;
}

bool IsButtonBit(uint16_t pad) { return pad == 16 || pad == 32 || pad == 64; }

// The next button in the cycle 16 -> 32 -> 64 -> 16.
int16_t NextButton(int16_t button) { return button == 64 ? 16 : static_cast<int16_t>(button * 2); }

int ButtonIndex(int button) {
  for (size_t i = 0; i < kButtonBits.size(); ++i) {
    if (button == kButtonBits[i]) return static_cast<int>(i);
  }
  return -1;
}

// The picture of a row's value, or -1 (nothing) for a value outside its range, which a damaged
// save.dat can bring for the one frame before the range rules correct it.
int32_t ValueGlyph(const ConfigScreen& config, const ConfigRow& row) {
  if (!row.setting) return -1;
  const int value = LiveSetting(*row.setting);
  if (!SettingInRange(*row.setting, value)) return -1;
  switch (row.shown) {
    case Shown::kNumbered:
      return config.glyphs[static_cast<size_t>(row.firstGlyph + value)];
    case Shown::kOnOff:
      return config.glyphs[value == 1 ? kOnGlyph : kOffGlyph];
    case Shown::kPerCent:
      return config.glyphs[value < 15 ? kNumberGlyphs + value : kFiveStepGlyphs + (value - 15) / 5];
    default:
      return -1;
  }
}

void DrawIfValid(int x, int y, int32_t handle) {
  if (handle != -1) DrawImage(x, y, handle, 1);
}

// A button's name on its line: its glyph (Z, X, C) while that key acts on it, else the name of
// what acts (a key zandrelle.ini binds) from the hint font in the glyph's place.
void DrawButton(const ConfigScreen& config, int button, int y) {
  const int index = ButtonIndex(button);
  if (index == -1) return;
  const auto acting = ActingName(button);
  if (!acting || *acting == kButtonGlyphKeys[static_cast<size_t>(index)]) {
    DrawImage(kButtonX, y, config.glyphs[static_cast<size_t>(kButtonGlyphs + index)], 1);
    return;
  }
  constexpr int kNameWidth = 320;
  const HintPlace place{kButtonX, y, kNameWidth, kLineHeight, HintAlign::kLeft, 0,
                        HintFont::kPrompt, false};
  DrawHintText(*acting, kButtonX, y, place);
}

// The cursor mark, the labels, the values and the button lines, from the settings as they stand.
void DrawRows(const ConfigScreen& config) {
  DrawImage(kCursorX, RowY(config.cursor) - kCursorAbove, config.cursorMark, 1);
  for (size_t r = 0; r < kRows.size(); ++r) {
    const auto label = static_cast<size_t>(kRows[r].label);
    DrawImage(kLabelX, RowY(static_cast<int>(r)), config.glyphs[label], 1);
  }
  for (int r = 0; r <= kLastRow; ++r) {
    const ConfigRow& row = kRows[static_cast<size_t>(r)];
    DrawIfValid(kValueX, RowY(r), ValueGlyph(config, row));
    if (row.shown == Shown::kPerCent)
      DrawImage(kPerCentX, RowY(r), config.glyphs[kPerCentGlyph], 1);
    if (row.shown != Shown::kButtonRows) continue;
    for (int i = 0; i < kButtonCount; ++i) {
      DrawImage(kActionX, ButtonLineY(i), config.glyphs[static_cast<size_t>(kActionGlyphs + i)], 1);
      DrawButton(config, LiveSetting(kButtonSettings[i]), ButtonLineY(i));
    }
  }
}

// The three buttons made distinct: a button taken by an earlier action moves on in the cycle.
void MakeButtonsDistinct(ConfigScreen& config) {
  for (int i = 0; i < kButtonCount; ++i) {
    config.pendingButtons[static_cast<size_t>(i)] =
        static_cast<int16_t>(LiveSetting(kButtonSettings[static_cast<size_t>(i)]));
  }
  auto& pending = config.pendingButtons;
  for (size_t i = 0; i < pending.size(); ++i) {
    for (size_t j = 0; j < pending.size(); ++j) {
      if (i != j && pending[i] == pending[j]) pending[j] = NextButton(pending[i]);
    }
  }
  for (size_t i = 0; i < pending.size(); ++i) SetLiveSetting(kButtonSettings[i], pending[i]);
}

// One frame of the button assignment: the next action takes the button pressed; the frame after
// the third ends it.
void AssignButtons(MenuGame& game) {
  ConfigScreen& config = game.config;
  const uint16_t pad = ReadMenuPad();
  if (config.editPosition != kButtonCount) {
    DrawImage(kLabelX, ButtonLineY(config.editPosition) - kEditMarkAbove, config.cursorMark, 1);
  }
  const bool assign = IsButtonBit(pad) && game.inputRepeat > 1;
  if (assign) PlayEffect(Sound::kMenuConfirm);
  if (assign && config.editPosition >= 0 && config.editPosition < kButtonCount) {
    SetLiveSetting(kButtonSettings[static_cast<size_t>(config.editPosition)], pad);
    config.editPosition += 1;
  }
  if (config.editPosition == kButtonCount) {
    config.keyEditing = false;
    config.editPosition = 0;
    MakeButtonsDistinct(config);
  }
  CountMenuInput(game, pad);
}

// The first button on the row under the cursor. The music test needs no fresh press and makes no
// sound; a piece already playing goes on.
void PressRow(MenuGame& game, uint16_t pad) {
  if (pad != static_cast<uint16_t>(actionButton1)) return;
  const ConfigRow* row = RowUnderCursor(game.config);
  if (row == nullptr) return;
  const bool fresh = game.inputRepeat > 1;
  switch (row->press) {
    case Press::kPlayMusicTest: {
      const bool known = SettingInRange(kMusicTestTrackSetting, musicTestTrack);
      PlayMusic(kMusicTestTracks[known ? static_cast<size_t>(musicTestTrack) : 0]);
      break;
    }
    case Press::kAssignButtons:
      if (!fresh) break;
      game.config.keyEditing = true;
      PlayEffect(Sound::kMenuConfirm);
      break;
    case Press::kReset:
      if (!fresh) break;
      ResetLiveSettings();
      PlayEffect(Sound::kMenuConfirm);
      break;
    case Press::kNothing:
      break;
  }
}

// Up and down move the cursor, round from the last row to the first and back.
void MoveCursor(MenuGame& game, uint16_t pad) {
  ConfigScreen& config = game.config;
  if (pad == kPadUp && game.inputRepeat > 1) {
    config.cursor -= 1;
    PlayEffect(Sound::kMenuCursor);
  } else if (pad == kPadDown && game.inputRepeat > 1) {
    config.cursor += 1;
    PlayEffect(Sound::kMenuCursor);
  }
  if (config.cursor < 0) config.cursor = kLastRow;
  if (config.cursor > kLastRow) config.cursor = 0;
}

// Left and right change the row under the cursor, with the cursor sound, except when a value held
// at an end was pushed past it (the range rule then takes the change back).
void AdjustRow(MenuGame& game, uint16_t pad) {
  const bool left = pad == kPadLeft && game.inputRepeat > 1;
  const bool right = !left && pad == kPadRight && game.inputRepeat > 1;
  const ConfigRow* row = RowUnderCursor(game.config);
  if (!(left || right) || row == nullptr || row->adjust == Adjust::kNothing || !row->setting) {
    return;
  }
  const SettingId id = *row->setting;
  const int value = LiveSetting(id);
  if (row->adjust == Adjust::kToggle) {
    SetLiveSetting(id, value == 1 ? 0 : 1);
  } else {
    SetLiveSetting(id, value + (left ? -row->step : row->step));
  }
  const bool pushedPastEnd =
      kSettings[id].range == SettingRange::kClamp && !SettingInRange(id, LiveSetting(id));
  if (!pushedPastEnd) PlayEffect(Sound::kMenuCursor);
}

void KeepRowsInRange() {
  for (const ConfigRow& row : kRows) {
    if (row.setting) KeepSettingInRange(*row.setting);
  }
}

}  // namespace

void MenuGame::ConfigScene() {
  DrawImage(0, 0, BackgroundImage(BackgroundPicture::kConfig), 0);
  const int16_t playing = CurrentMusicIndex();
  if (playing >= 0) SetSoundVolume(static_cast<int>(musicVolume * 25.5), soundHandles[playing]);
  DarkenMenuBackground();
  DrawImage(390, 15, config.titleImage, 1);
  DrawKeyHint(config.backToTitle, 0, 456, sheet::hint::kBackToTitle, kBackToTitlePlace);
  DrawRows(config);

  if (config.keyEditing) {
    AssignButtons(*this);
    if (config.keyEditing) return;
  }

  const uint16_t pad = ReadMenuPad();
  PressRow(*this, pad);
  MoveCursor(*this, pad);
  AdjustRow(*this, pad);
  KeepRowsInRange();

  if (pad == static_cast<uint16_t>(actionButton2) && inputRepeat > 1) {
    inputRepeat = 0;
    PlayEffect(Sound::kMenuConfirm);
    FadeBackgroundTo(BackgroundPicture::kTitle);
  }
  MenuBackgroundFade();
  if (BackgroundFadeComplete()) ChangeScene(Scene::kTitle);
  CountMenuInput(*this, pad);
}
