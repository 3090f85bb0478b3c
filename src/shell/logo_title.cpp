// The logo that fades in and out to a chime, the title with its blinking prompt and four-entry
// menu, and the scene-entry hooks of the shell screens: entering the title prepares the working
// state of every menu screen reached from it; entering name entry turns the score into a grade.
#include <array>
#include <cstdint>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "records/menu_input.h"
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

// titleMenuState values.
constexpr int16_t kStateRankingChosen = 1;
constexpr int16_t kStateConfigChosen = 2;
constexpr int16_t kStateQuitChosen = 3;
constexpr int16_t kStatePrompt = 4;
constexpr int16_t kStateMenu = 5;

constexpr int16_t kMenuEntries = 4;  // start, ranking, configuration, quit
constexpr int kMenuTop = 303;        // y of the menu heading; entries follow 32 pixels apart
constexpr int kMenuLineHeight = 32;

// A score above a threshold earns the next grade (glyph codes from kLowestGrade up).
constexpr std::array<uint32_t, 14> kGradeThresholds{20000,  50000,  100000, 200000, 250000,
                                                    350000, 400000, 450000, 500000, 550000,
                                                    600000, 700000, 800000, 900000};

}  // namespace

void ShootGame::EnterLogo() {
  fadeRising = true;
  fadeAlpha = 0;
}

void ShootGame::LogoScene() {
  DrawImage(0, 0, backgrounds[BackgroundPicture::kQuit], 0);
  if (fadeAlpha == 0 && fadeRising) PlayEffect(Sound::kLogoChime);
  SetBlend(BlendMode::kAlpha, fadeAlpha);
  DrawImage(206, 192, logoImage, 1);
  SetBlend(BlendMode::kNone, 0);
  fadeAlpha =
      static_cast<int16_t>(fadeRising ? fadeAlpha + kLogoFadeStep : fadeAlpha - kLogoFadeStep);
  if (fadeAlpha == kLogoPeak) fadeRising = false;
  if (fadeAlpha == kLogoEnd) ChangeScene(Scene::kTitle);
}

void ShootGame::EnterTitle() {
  titleMenuState = kStatePrompt;
  menuCursor = 0;
  keyboardCursor = 0;
  keyboardRepeat = 1;
  inputRepeat = 1;
  pendingButtons = {0, 0, 0};
  rankingPage = 0;
  keyEditing = false;
  nameBuffer.fill(kBlankGlyph);
  fadeRising = false;
  editPosition = 0;
  fadeAlpha = kPromptTop;
  rankingBlink = 304;
  bgShown = BackgroundPicture::kTitle;
  bgTarget = BackgroundPicture::kTitle;
  bgFadeAlpha = 0;
}

void ShootGame::TitleScene() {
  PlayMusic(Sound::kTitleMusic);
  DrawImage(0, 0, backgrounds[BackgroundPicture::kTitle], 0);
  DarkenMenuBackground();
  DrawImage(0, 50, titleImage, 1);
  DrawImage(0, 456, underImage, 1);

  const uint16_t pad = ReadMenuPad();
  const bool mayAct = inputRepeat > 1;  // a frame without any input came just before
  switch (titleMenuState) {
    case kStatePrompt:
      SetBlend(BlendMode::kAlpha, fadeAlpha);
      DrawImage(224, 335, menuParts[0], 1);
      SetBlend(BlendMode::kNone, 0);
      fadeAlpha = static_cast<int16_t>(fadeRising ? fadeAlpha + kPromptFadeStep
                                                  : fadeAlpha - kPromptFadeStep);
      if (fadeAlpha == 0) fadeRising = true;
      if (fadeAlpha == kPromptTop) fadeRising = false;
      break;
    case kStateMenu: {
      DrawImage(224, kMenuTop, menuParts[1], 1);
      for (int entry = 1; entry < kMenuEntries; ++entry) {
        DrawImage(256, kMenuTop + kMenuLineHeight * entry, menuParts[1 + entry], 1);
      }
      const int cursorY = kMenuTop + kMenuLineHeight * menuCursor;
      DrawImage(192, cursorY, menuParts[5], 1);
      DrawImage(416, cursorY, menuParts[6], 1);
      if (pad == kPadUp && mayAct) {
        menuCursor -= 1;
        PlayEffect(Sound::kMenuCursor);
      } else if (pad == kPadDown && mayAct) {
        menuCursor += 1;
        PlayEffect(Sound::kMenuCursor);
      }
      if (menuCursor < 0) menuCursor = kMenuEntries - 1;
      if (menuCursor > kMenuEntries - 1) menuCursor = 0;
      break;
    }
    case kStateRankingChosen:
      bgTarget = BackgroundPicture::kRanking;
      fadeRising = false;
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
        menuCursor = 0;
      }
      break;
    case kStateQuitChosen:
      bgTarget = BackgroundPicture::kQuit;
      if (bgFadeAlpha == 255) ChangeScene(Scene::kQuit);
      break;
    default:
      break;
  }

  if (pad == actionButton1 && inputRepeat > 1) {
    inputRepeat = 0;
    PlayEffect(Sound::kMenuConfirm);
    // Each test reads the state afresh, so one confirm makes at most one change.
    if (titleMenuState == kStateMenu && menuCursor == 0) {
      ChangeScene(Scene::kPlay);
    }
    if (titleMenuState == kStateMenu && menuCursor >= 1 && menuCursor <= 3) {
      titleMenuState = menuCursor;  // 1 ranking, 2 configuration, 3 quit
    }
    if (titleMenuState == kStatePrompt) titleMenuState = kStateMenu;
  }

  BackgroundCrossfade(CrossfadeMode::kMenu);
  CountMenuInput(*this, pad);
}

void ShootGame::EnterNameEntry() {
  gradeCode = kLowestGrade;
  for (size_t k = 0; k < kGradeThresholds.size(); ++k) {
    if (score > kGradeThresholds[k]) gradeCode = kLowestGrade + 1 + static_cast<int32_t>(k);
  }
}
