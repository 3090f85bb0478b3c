// The full-screen background fade every screen with a background picture runs once per frame:
// the menus use it as their transition to the chosen entry's picture, play follows the level number
// with it and advances the shown level when a fade ends. It also draws the bomb's red flash and the
// hyper mode's blue glow over the background, under everything the screen draws afterwards.
#include <cstdint>

#include "platform/platform.h"
#include "shell/shell_internal.h"
#include "shell/shoot_game.h"

namespace {

constexpr int16_t kFadeStep = 15;  // opacity added per frame: 17 frames from 0 to 255
constexpr int16_t kFadeComplete = 255;

void FillScreen(int r, int g, int b) { FillBox(0, 0, 640, 480, MakeColor(r, g, b), 1); }

}  // namespace

void ShootGame::BackgroundCrossfade(CrossfadeMode mode) {
  if (mode == CrossfadeMode::kPlay) {
    bgShown = shell::LevelPicture(enemyManager.shownLevel);
    bgTarget = shell::LevelPicture(enemyManager.level);
    if (bgFadeAlpha == kFadeComplete) {
      enemyManager.shownLevel += 1;
      bgShown = bgTarget;
    }
  }

  if (bgShown != bgTarget || bgFadeAlpha == kFadeComplete) {
    SetBlend(BlendMode::kAlpha, bgFadeAlpha);
    DrawImage(0, 0, backgrounds[bgTarget], 0);
    SetBlend(BlendMode::kNone, bgFadeAlpha);  // blending off; the parameter is not read in mode 0
  }

  if (player.bombActive) {
    // reduce_flashing: the red flash reaches half its strength.
    SetBlend(BlendMode::kAlpha,
             CurrentOptions().reduceFlashing ? player.bombFlash / 2 : player.bombFlash);
    FillScreen(180, 5, 0);
    SetBlend(BlendMode::kNone, 0);
  }
  if (player.hyperActive) {
    SetBlend(BlendMode::kAlpha, player.hyperGlow / 4);
    FillScreen(0, 128, 255);
    SetBlend(BlendMode::kNone, 0);
  }

  if (bgFadeAlpha == kFadeComplete && bgShown == bgTarget) {
    bgFadeAlpha = 0;
  } else if (bgFadeAlpha < kFadeComplete && bgShown != bgTarget) {
    bgFadeAlpha += kFadeStep;
  }
}

int32_t ShootGame::BackgroundImage(int16_t picture) const { return backgrounds[picture]; }

void ShootGame::FadeBackgroundTo(int16_t picture) { bgTarget = picture; }

bool ShootGame::BackgroundFadeComplete() const { return bgFadeAlpha == kFadeComplete; }

void ShootGame::MenuBackgroundFade() { BackgroundCrossfade(CrossfadeMode::kMenu); }
