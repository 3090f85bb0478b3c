// The one game object: the field of play and the menus it builds on (rules/collisions.h,
// menus/menu_game.h), the state of the logo, the title, the play overlays and the screens that
// end a game (one type per screen, declared beside its code), and the backgrounds every screen
// shares. Its scene operations are spread over shell/, menus/, player/ (the head-up display) and
// rules/ (the collision pass), one file per screen or concept.
#pragma once

#include <array>
#include <cstdint>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "menus/menu_game.h"
#include "records/background_pictures.h"
#include "records/save_file.h"
#include "shell/controls_screen.h"
#include "shell/game_end.h"
#include "shell/logo_title.h"
#include "shell/play_scene.h"
#include "shell/practice.h"

// How BackgroundCrossfade chooses its pictures: the menus fade to the entry chosen, play and the
// two screens that end it follow the level. The numbers are the game's own.
enum class CrossfadeMode : int16_t { kMenu = 5, kPlay = 6 };

class ShootGame : public MenuGame {
 public:
  ShootGame() = default;
  ~ShootGame() override = default;

  void LoadResources() override;
  void EnterLogo() override;
  void EnterTitle() override;
  void EnterPlay() override;
  void EnterNameEntry() override;
  void LogoScene() override;
  void TitleScene() override;
  void PlayScene() override;
  void GameClearScene() override;
  void GameOverScene() override;
  // The ranking not yet in save.dat, and the level reached not yet in practice.ini, are written
  // when the program ends.
  void EndOfRun() override {
    SaveUnsavedRecord();
    KeepLevelReached();
  }
  void EnterControls() override;
  void ControlsScene() override;

  // Draws the shown background's fade to bgTarget and the play flashes.
  void BackgroundCrossfade(CrossfadeMode mode);
  // The head-up display over the play field.
  void DrawHud();

  // Practice (practice.cpp): the level reached in the player's own games, read from practice.ini
  // and kept there, and the title's level choice (L), opened from a title state (given back by X),
  // drawn and moved each frame, Z starting the level practice there. What practice shares with
  // the replays (the take-over, the restart, the end, the mark) is the replays layer's.
  virtual void OfferPractice();
  void KeepLevelReached();
  void OpenLevelChoice(int16_t titleState);
  void LevelChoiceScene(uint16_t pad, bool mayAct);
  void StartLevelPractice(int16_t level);
  // A level practice has ended: the start level it replaced comes back.
  void EndLevelPractice();

  LogoScreen logo;
  TitleScreen title;
  PlayOverlays overlays;
  GameEndScreens gameEnd;
  ControlsScreen controls;
  // The fonts of the lines of the replays and controls screens, the level choice and the PRACTICE
  // mark.
  int32_t listFont = -1;
  int32_t listSmallFont = -1;
  PracticeState practice;
  // The backgrounds every screen draws and fades between (backgrounds.cpp).
  std::array<int32_t, BackgroundPicture::kCount> backgrounds{};
  int16_t bgShown = BackgroundPicture::kTitle;
  int16_t bgTarget = BackgroundPicture::kTitle;
  int16_t bgFadeAlpha = 0;
  int32_t notInstallImage = -1;             // loaded with the shell's pictures, never shown
  Sound musicIndex = Sound::kBattleMusic1;  // the battle music the play scene keeps playing

 protected:
  // The backgrounds as the menus see them (backgrounds.cpp).
  int32_t BackgroundImage(int16_t picture) const override;
  void FadeBackgroundTo(int16_t picture) override;
  bool BackgroundFadeComplete() const override;
  void MenuBackgroundFade() override;
};
