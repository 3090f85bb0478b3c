// The one game object: the three sub-objects of play, the state of every screen (one type per
// screen, declared beside its code), the backgrounds they share, and the score of the current
// game. Its scene operations are spread over shell/, records/, player/ (the head-up display) and
// enemies/ (the collision pass), one file per screen or concept.
#pragma once

#include <array>
#include <cstdint>

#include "effects/effect_manager.h"
#include "enemies/enemy_manager.h"
#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "player/hud.h"
#include "player/player.h"
#include "records/config_screen.h"
#include "records/name_entry.h"
#include "records/ranking_screen.h"
#include "records/save_file.h"
#include "shell/game_end.h"
#include "shell/logo_title.h"
#include "shell/play_scene.h"
#include "shell/replay_session.h"

// Pictures of the backgrounds array after the ten level pictures (0-9).
namespace BackgroundPicture {
constexpr int16_t kTitle = 10;
constexpr int16_t kRanking = 11;
constexpr int16_t kConfig = 12;
constexpr int16_t kQuit = 13;
constexpr int16_t kCount = 14;
}  // namespace BackgroundPicture

// How BackgroundCrossfade chooses its pictures: the menus fade to the entry chosen, play and the
// two screens that end it follow the level. The numbers are the game's own.
enum class CrossfadeMode : int16_t { kMenu = 5, kPlay = 6 };

class ShootGame : public GameFrame {
 public:
  ShootGame() = default;
  ~ShootGame() override = default;

  void LoadResources() override;
  void WriteSaveFile(Scene leavingScene) override;
  void EnterLogo() override;
  void EnterTitle() override;
  void EnterPlay() override;
  void EnterNameEntry() override;
  void LogoScene() override;
  void TitleScene() override;
  void PlayScene() override;
  void RankingScene() override;
  void NameEntryScene() override;
  void ConfigScene() override;
  void GameClearScene() override;
  void GameOverScene() override;
  void StartFirstScene() override;
  void BeginSceneFrame() override;
  void EndSceneFrame() override;
  void EndOfRun() override;
  // Plays the replay instead of the logo and title; watching: in the window, for a person.
  void PlayReplay(Replay replay, bool watching);

  // Draws the shown background's fade to bgTarget and the play flashes.
  void BackgroundCrossfade(CrossfadeMode mode);
  // The head-up display over the play field.
  void DrawHud();
  // A number from the head-up display's digit pictures: wholeDigits digits, the separator, then
  // the digits up to totalDigits; always the most significant of seven.
  void DrawNumber(uint32_t value, float x, float y, int16_t totalDigits, int16_t wholeDigits);
  // Damage, kills, locks, pick-ups and score, once per play update.
  void CheckCollisions();
  // One pairwise test: a the hitter, b the target.
  void TestHit(MoverRecord& a, MoverRecord& b, int hitterMode, int pickup, int lockOnly);
  // Puts one entry into the stored ranking; writes no file.
  void InsertRankingEntry(const std::array<int16_t, 8>& entryName, uint32_t entryScore,
                          int16_t entryGrade);

  Player player;
  EnemyManager enemyManager;
  EffectManager effectManager;
  // Each screen's pictures and working state, declared beside its code.
  LogoScreen logo;
  TitleScreen title;
  RankingFont rankingFont;  // the ranking's glyphs, shared with the name entry
  RankingScreen ranking;
  NameEntryScreen nameEntry;
  ConfigScreen config;
  Hud hud;
  PlayOverlays overlays;
  GameEndScreens gameEnd;
  // The backgrounds every screen draws and fades between (backgrounds.cpp).
  std::array<int32_t, BackgroundPicture::kCount>
      backgrounds{};  // 0-9 levels, then BackgroundPicture
  int16_t bgShown = BackgroundPicture::kTitle;
  int16_t bgTarget = BackgroundPicture::kTitle;
  int16_t bgFadeAlpha = 0;
  int32_t notInstallImage = -1;  // loaded with the shell's pictures, never shown
  int16_t inputRepeat = 1;       // frames since the last frame with input (menus act above 1)
  Sound musicIndex = Sound::kBattleMusic1;  // the battle music the play scene keeps playing
  uint32_t score = 0;
  uint32_t highScore = 0;
  // Every game recorded; a replay to play instead of the logo and title.
  ReplaySession replays;
};
