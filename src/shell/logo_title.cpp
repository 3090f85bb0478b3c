// The logo that fades in and out to a chime, the title with its blinking prompt and four-entry
// menu, and the scene-entry hooks of the shell screens: entering the title prepares the working
// state of every menu screen reached from it; entering name entry turns the score into a grade.
#include "shell/logo_title.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "frame/game_frame.h"
#include "frame/key_hints.h"
#include "frame/sound_bank.h"
#include "menus/menu_input.h"
#include "platform/platform.h"
#include "records/save_file.h"
#include "shell/shell_internal.h"
#include "shell/shoot_game.h"

namespace {

// The logo's opacity climbs by 3 a frame to this peak, then falls to the end value.
constexpr int16_t kLogoFadeStep = 3;
constexpr int16_t kLogoPeak = 360;
constexpr int16_t kLogoEnd = -120;

// The prompt's opacity swings between 0 and this top (opaque above 255), 4 per frame.
constexpr int16_t kPromptFadeStep = 4;
constexpr int16_t kPromptTop = 292;

// title.state values.
constexpr int16_t kStateRankingChosen = 1;
constexpr int16_t kStateConfigChosen = 2;
constexpr int16_t kStateQuitChosen = 3;
constexpr int16_t kStatePrompt = 4;
constexpr int16_t kStateMenu = 5;
constexpr int16_t kStateReplaysChosen = 6;  // R: the background fades, then the replays screen
constexpr int16_t kStateControlsChosen = 7;  // K: the background fades, then the controls screen
constexpr int16_t kStateLevelChoice = 8;     // L: the level a practice starts at

constexpr int16_t kMenuEntries = 4;  // start, ranking, configuration, quit
constexpr int kMenuTop = 303;        // y of the menu heading; entries follow 32 pixels apart
constexpr int kMenuLineHeight = 32;

// A score above a threshold earns the next grade (glyph codes from kLowestGrade up).
constexpr std::array<uint32_t, 14> kGradeThresholds{20000,  50000,  100000, 200000, 250000,
                                                    350000, 400000, 450000, 500000, 550000,
                                                    600000, 700000, 800000, 900000};

}  // namespace

void ShootGame::EnterLogo() {
  logo.rising = true;
  logo.alpha = 0;
}

void ShootGame::LogoScene() {
  DrawImage(0, 0, backgrounds[BackgroundPicture::kQuit], 0);
  if (logo.alpha == 0 && logo.rising) PlayEffect(Sound::kLogoChime);
  SetBlend(BlendMode::kAlpha, logo.alpha);
  DrawImage(206, 192, logo.image, 1);
  SetBlend(BlendMode::kNone, 0);
  logo.alpha =
      static_cast<int16_t>(logo.rising ? logo.alpha + kLogoFadeStep : logo.alpha - kLogoFadeStep);
  if (logo.alpha == kLogoPeak) logo.rising = false;
  if (logo.alpha == kLogoEnd) ChangeScene(Scene::kTitle);
}

void ShootGame::EnterTitle() {
  title.state = kStatePrompt;
  title.cursor = 0;
  title.promptRising = false;
  title.promptAlpha = kPromptTop;
  title.replaysKeyHeld = true;
  title.controlsKeyHeld = true;
  practice.keyHeld = true;
  inputRepeat = 1;
  ranking.page = 0;
  ranking.arrowAlpha = 304;
  ranking.arrowRising = false;
  nameEntry.keyboardCursor = 0;
  nameEntry.keyboardRepeat = 1;
  nameEntry.editPosition = 0;
  nameEntry.name.fill(kBlankGlyph);
  config.cursor = 0;
  config.keyEditing = false;
  config.editPosition = 0;
  config.pendingButtons = {0, 0, 0};
  bgShown = BackgroundPicture::kTitle;
  bgTarget = BackgroundPicture::kTitle;
  bgFadeAlpha = 0;
}

void ShootGame::TitleScene() {
  PlayMusic(Sound::kTitleMusic);
  DrawImage(0, 0, backgrounds[BackgroundPicture::kTitle], 0);
  DarkenMenuBackground();
  DrawImage(0, 50, title.titleImage, 1);
  if (practice.offered) {
    DrawHintText(ActingHint(sheet::hint::kTitleHelpWithPractice), 0, 456, kTitleHelpPlace);
  } else {
    DrawKeyHint(title.underImage, 0, 456, sheet::hint::kTitleHelp, kTitleHelpPlace);
  }

  const uint16_t pad = ReadMenuPad();
  const bool mayAct = inputRepeat > 1;  // a frame without any input came just before
  switch (title.state) {
    case kStatePrompt:
      SetBlend(BlendMode::kAlpha, title.promptAlpha);
      DrawKeyHint(title.menuParts[0], 224, 335, sheet::hint::kPrompt, kPromptPlace);
      SetBlend(BlendMode::kNone, 0);
      title.promptAlpha =
          static_cast<int16_t>(title.promptRising ? title.promptAlpha + kPromptFadeStep
                                                  : title.promptAlpha - kPromptFadeStep);
      if (title.promptAlpha == 0) title.promptRising = true;
      if (title.promptAlpha == kPromptTop) title.promptRising = false;
      break;
    case kStateMenu: {
      DrawImage(224, kMenuTop, title.menuParts[1], 1);
      for (int entry = 1; entry < kMenuEntries; ++entry) {
        DrawImage(256, kMenuTop + kMenuLineHeight * entry, title.menuParts[1 + entry], 1);
      }
      const int cursorY = kMenuTop + kMenuLineHeight * title.cursor;
      DrawImage(192, cursorY, title.menuParts[5], 1);
      DrawImage(416, cursorY, title.menuParts[6], 1);
      if (pad == kPadUp && mayAct) {
        title.cursor -= 1;
        PlayEffect(Sound::kMenuCursor);
      } else if (pad == kPadDown && mayAct) {
        title.cursor += 1;
        PlayEffect(Sound::kMenuCursor);
      }
      if (title.cursor < 0) title.cursor = kMenuEntries - 1;
      if (title.cursor > kMenuEntries - 1) title.cursor = 0;
      break;
    }
    case kStateRankingChosen:
      bgTarget = BackgroundPicture::kRanking;
      ranking.arrowRising = false;
      if (bgFadeAlpha == 255) {
        ChangeScene(Scene::kRanking);
        bgShown = BackgroundPicture::kRanking;
      }
      break;
    case kStateConfigChosen:
      bgTarget = BackgroundPicture::kConfig;
      if (bgFadeAlpha == 255) {
        ChangeScene(Scene::kConfig);
        bgShown = BackgroundPicture::kConfig;
        config.cursor = 0;
      }
      break;
    case kStateQuitChosen:
      bgTarget = BackgroundPicture::kQuit;
      if (bgFadeAlpha == 255) ChangeScene(Scene::kQuit);
      break;
    case kStateLevelChoice:
      LevelChoiceScene(pad, mayAct);
      break;
    case kStateReplaysChosen:
      bgTarget = BackgroundPicture::kRanking;
      if (bgFadeAlpha == 255) {
        ChangeScene(Scene::kReplays);
        bgShown = BackgroundPicture::kRanking;
      }
      break;
    case kStateControlsChosen:
      bgTarget = BackgroundPicture::kConfig;
      if (bgFadeAlpha == 255) {
        ChangeScene(Scene::kControls);
        bgShown = BackgroundPicture::kConfig;
      }
      break;
    default:
      break;
  }

  if (pad == actionButton1 && inputRepeat > 1) {
    inputRepeat = 0;
    PlayEffect(Sound::kMenuConfirm);
    // Each test reads the state afresh, so one confirm makes at most one change.
    if (title.state == kStateMenu && title.cursor == 0) {
      if (practice.everyGameAt > 0) {
        StartLevelPractice(practice.everyGameAt);
      } else {
        ChangeScene(Scene::kPlay);
      }
    }
    if (title.state == kStateLevelChoice) StartLevelPractice(practice.choice);
    if (title.state == kStateMenu && title.cursor >= 1 && title.cursor <= 3) {
      title.state = title.cursor;  // 1 ranking, 2 configuration, 3 quit
    }
    if (title.state == kStatePrompt) title.state = kStateMenu;
  }
  // R (or a controller's Back) opens the replays screen from the prompt or the menu, where it goes
  // down after a frame without input.
  const bool replaysKey = IsKeyDown(kKeyReplays) != 0;
  if (replaysKey && !title.replaysKeyHeld && inputRepeat > 1 &&
      (title.state == kStatePrompt || title.state == kStateMenu)) {
    inputRepeat = 0;
    PlayEffect(Sound::kMenuConfirm);
    title.state = kStateReplaysChosen;
  }
  title.replaysKeyHeld = replaysKey;
  // K (or a controller's Y) opens the controls screen the same way.
  const bool controlsKey = IsKeyDown(kKeyControls) != 0;
  if (controlsKey && !title.controlsKeyHeld && inputRepeat > 1 &&
      (title.state == kStatePrompt || title.state == kStateMenu)) {
    inputRepeat = 0;
    PlayEffect(Sound::kMenuConfirm);
    title.state = kStateControlsChosen;
  }
  title.controlsKeyHeld = controlsKey;

  // L opens the level choice of practice the same way; X there goes back.
  const bool practiceKey = practice.offered && IsKeyDown(kKeyPractice) != 0;
  if (practiceKey && !practice.keyHeld && inputRepeat > 1 &&
      (title.state == kStatePrompt || title.state == kStateMenu)) {
    inputRepeat = 0;
    PlayEffect(Sound::kMenuConfirm);
    OpenLevelChoice(title.state);
    title.state = kStateLevelChoice;
  }
  practice.keyHeld = practiceKey;
  if (title.state == kStateLevelChoice && pad == actionButton2 && inputRepeat > 1) {
    inputRepeat = 0;
    PlayEffect(Sound::kMenuConfirm);
    title.state = practice.stateBefore;
  }

  BackgroundCrossfade(CrossfadeMode::kMenu);
  CountMenuInput(*this, pad);
}

void ShootGame::EnterNameEntry() {
  nameEntry.grade = kLowestGrade;
  for (size_t k = 0; k < kGradeThresholds.size(); ++k) {
    if (score > kGradeThresholds[k]) nameEntry.grade = kLowestGrade + 1 + static_cast<int32_t>(k);
  }
}
