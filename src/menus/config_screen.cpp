// The configuration screen: window mode, music and effect volumes, the frame-rate display,
// brightness, a music test, the assignment of the three action buttons and a reset to the standard
// values. Changes act at once; the scene change back to the title writes them to save.dat.
#include "menus/config_screen.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "menus/menu_game.h"
#include "menus/menu_input.h"
#include "platform/platform.h"
#include "records/save_file.h"

namespace {
constexpr int16_t kEntries = 8;
constexpr std::array<Sound, 5> kMusicTestTracks = {Sound::kTitleMusic, Sound::kBattleMusic1,
                                                   Sound::kBattleMusic2, Sound::kBattleMusic3,
                                                   Sound::kNameEntryMusic};
constexpr std::array<int16_t, 3> kButtonBits = {16, 32, 64};

bool IsButtonBit(uint16_t pad) { return pad == 16 || pad == 32 || pad == 64; }

// The next button in the cycle 16 -> 32 -> 64 -> 16.
int16_t NextButton(int16_t button) { return button == 64 ? 16 : static_cast<int16_t>(button * 2); }

// The picture of a setting's value, or -1 (nothing) for a value outside its range, which a damaged
// save.dat can bring for the one frame before the range rules correct it.
int32_t NumberGlyph(const ConfigScreen& config, SettingId id, int value) {
  return SettingInRange(id, value) ? config.glyphs[14 + value] : -1;
}

int32_t BrightnessGlyph(const ConfigScreen& config, int b) {
  if (!SettingInRange(kBrightnessSetting, b)) return -1;
  return b < 15 ? config.glyphs[14 + b] : config.glyphs[25 + (b - 15) / 5];
}

int32_t ButtonGlyph(const ConfigScreen& config, int16_t button) {
  for (size_t i = 0; i < kButtonBits.size(); ++i) {
    if (button == kButtonBits[i]) return config.glyphs[51 + i];
  }
  return -1;
}

void DrawIfValid(int x, int y, int32_t handle) {
  if (handle != -1) DrawImage(x, y, handle, 1);
}
}  // namespace

void MenuGame::ConfigScene() {
  DrawImage(0, 0, BackgroundImage(BackgroundPicture::kConfig), 0);
  const int16_t playing = CurrentMusicIndex();
  if (playing >= 0) SetSoundVolume(static_cast<int>(musicVolume * 25.5), soundHandles[playing]);
  DarkenMenuBackground();
  DrawImage(390, 15, config.titleImage, 1);
  DrawImage(0, 456, config.backToTitle, 1);
  DrawImage(57, config.cursor == 7 ? 430 : 110 + 32 * config.cursor, config.cursorMark, 1);

  for (int entry = 0; entry < kEntries; ++entry) {
    DrawImage(89, entry == 7 ? 435 : 115 + 32 * entry, config.glyphs[entry], 1);
  }
  DrawIfValid(249, 115,
              SettingInRange(kWindowModeSetting, windowMode) ? config.glyphs[windowMode] : -1);
  DrawIfValid(249, 147, NumberGlyph(config, kMusicVolumeSetting, musicVolume));
  DrawIfValid(249, 179, NumberGlyph(config, kEffectVolumeSetting, effectVolume));
  DrawIfValid(249, 211,
              showFrameRate == 1   ? config.glyphs[11]
              : showFrameRate == 0 ? config.glyphs[12]
                                   : -1);
  DrawIfValid(249, 243, BrightnessGlyph(config, brightness));
  DrawImage(290, 243, config.glyphs[13], 1);
  const bool trackShown = SettingInRange(kMusicTestTrackSetting, musicTestTrack);
  DrawIfValid(249, 275, trackShown ? config.glyphs[43 + musicTestTrack] : -1);
  const std::array<int16_t, 3> buttons = {actionButton1, actionButton2, actionButton3};
  for (int i = 0; i < 3; ++i) {
    DrawImage(121, 339 + 32 * i, config.glyphs[48 + i], 1);
    DrawIfValid(281, 339 + 32 * i, ButtonGlyph(config, buttons[i]));
  }

  if (config.keyEditing) {
    const uint16_t pad = ReadMenuPad();
    if (config.editPosition != 3)
      DrawImage(89, 337 + 32 * config.editPosition, config.cursorMark, 1);
    const bool assign = IsButtonBit(pad) && inputRepeat > 1;
    if (assign) PlayEffect(Sound::kMenuConfirm);
    if (config.editPosition >= 0 && config.editPosition <= 2) {
      if (assign) {
        int16_t* actions[] = {&actionButton1, &actionButton2, &actionButton3};
        *actions[config.editPosition] = static_cast<int16_t>(pad);
        config.editPosition += 1;
      }
    }
    if (config.editPosition == 3) {
      config.keyEditing = false;
      config.editPosition = 0;
      config.pendingButtons = {actionButton1, actionButton2, actionButton3};
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          if (i != j && config.pendingButtons[i] == config.pendingButtons[j]) {
            config.pendingButtons[j] = NextButton(config.pendingButtons[i]);
          }
        }
      }
      actionButton1 = config.pendingButtons[0];
      actionButton2 = config.pendingButtons[1];
      actionButton3 = config.pendingButtons[2];
    }
    CountMenuInput(*this, pad);
    if (config.keyEditing) return;
  }

  const uint16_t pad = ReadMenuPad();
  if (pad == static_cast<uint16_t>(actionButton1)) {
    if (config.cursor == 5) {
      PlayMusic(kMusicTestTracks[trackShown ? musicTestTrack : 0]);
    } else if (config.cursor == 6 && inputRepeat > 1) {
      config.keyEditing = true;
      PlayEffect(Sound::kMenuConfirm);
    } else if (config.cursor == 7 && inputRepeat > 1) {
      ResetLiveSettings();
      PlayEffect(Sound::kMenuConfirm);
    }
  }

  if (pad == kPadUp && inputRepeat > 1) {
    config.cursor -= 1;
    PlayEffect(Sound::kMenuCursor);
  } else if (pad == kPadDown && inputRepeat > 1) {
    config.cursor += 1;
    PlayEffect(Sound::kMenuCursor);
  }
  if (config.cursor < 0) config.cursor = 7;
  if (config.cursor > 7) config.cursor = 0;

  const bool left = pad == kPadLeft && inputRepeat > 1;
  const bool right = !left && pad == kPadRight && inputRepeat > 1;
  if (left || right) {
    const int16_t step = left ? -1 : 1;
    bool leftRange = false;
    switch (config.cursor) {
      case 0:
        windowMode += step;
        break;
      case 1:
        musicVolume += step;
        leftRange = !SettingInRange(kMusicVolumeSetting, musicVolume);
        break;
      case 2:
        effectVolume += step;
        leftRange = !SettingInRange(kEffectVolumeSetting, effectVolume);
        break;
      case 4:
        brightness += 5 * step;
        leftRange = !SettingInRange(kBrightnessSetting, brightness);
        break;
      case 5:
        musicTestTrack += step;
        break;
      default:
        break;
    }
    if (config.cursor <= 5 && !leftRange) PlayEffect(Sound::kMenuCursor);
  }
  if (config.cursor == 3 && (pad == kPadLeft || pad == kPadRight) && inputRepeat > 1) {
    showFrameRate = showFrameRate == 1 ? 0 : 1;
  }

  for (SettingId id : {kWindowModeSetting, kMusicVolumeSetting, kEffectVolumeSetting,
                       kBrightnessSetting, kMusicTestTrackSetting}) {
    KeepSettingInRange(id);
  }

  if (pad == static_cast<uint16_t>(actionButton2) && inputRepeat > 1) {
    inputRepeat = 0;
    PlayEffect(Sound::kMenuConfirm);
    FadeBackgroundTo(BackgroundPicture::kTitle);
  }
  MenuBackgroundFade();
  if (BackgroundFadeComplete()) ChangeScene(Scene::kTitle);
  CountMenuInput(*this, pad);
}
