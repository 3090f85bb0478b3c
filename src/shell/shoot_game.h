// The one game object: the three sub-objects of play, the handle of every picture the shell
// screens, the head-up display and the menus draw, the working state of those screens, and the
// score of the current game. Its scene operations are spread over shell/, records/, player/ (the
// head-up display) and enemies/ (the collision pass), one file per screen or concept.
#pragma once

#include <array>
#include <cstdint>

#include "effects/effect_manager.h"
#include "enemies/enemy_manager.h"
#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "player/player.h"
#include "records/save_file.h"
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
  int32_t titleImage = -1;
  std::array<int32_t, BackgroundPicture::kCount>
      backgrounds{};  // 0-9 levels, then BackgroundPicture
  int32_t rankingImage = -1, configImage = -1;
  std::array<int32_t, 4> nameEntryParts{};
  int32_t enterNameImage = -1, nameEntryImage = -1, underImage = -1, backToTitleImage = -1;
  int32_t targetImage = -1, menuImage = -1, gameClearImage = -1, gameOverImage = -1;
  int32_t itemsImage = -1;
  std::array<int32_t, 2> levelUpCells{};
  std::array<int32_t, 2> pageCells{};
  int32_t breakingThemImage = -1;
  std::array<int32_t, 139> rankingGlyphs{};
  int32_t keyboardImage = -1, keyCursorA = -1, keyCursorB = -1;
  int32_t rankingFontImage = -1;
  std::array<int32_t, 54> configGlyphs{};
  int32_t configFontImage = -1;
  int32_t logoImage = -1;
  std::array<int32_t, 7> menuParts{};
  int32_t notInstallImage = -1;
  std::array<int32_t, 6> hudLabels{};
  int32_t hudGaugeSegment = -1;
  std::array<int32_t, 10> hudDigits{};
  int32_t hudSeparator = -1;
  int32_t hudShipIcon = -1, hudBombIcon = -1;
  std::array<int32_t, 4> rankingGraphCells{};
  int16_t titleMenuState = 4;
  int32_t rankingPage = 0;
  bool keyEditing = false;
  int16_t menuCursor = 0;
  int16_t keyboardCursor = 0;
  int16_t inputRepeat = 1;  // frames since the last frame with input (menus act above 1)
  int16_t keyboardRepeat = 1;
  int16_t editPosition = 0;
  std::array<int16_t, 3> pendingButtons{};
  std::array<int16_t, 8> nameBuffer{64, 64, 64, 64, 64, 64, 64, 64};
  bool levelBannerActive = false;
  int16_t levelBannerFrames = 0;
  float levelBannerY = 299;
  int16_t bgShown = BackgroundPicture::kTitle;
  int16_t bgTarget = BackgroundPicture::kTitle;
  int16_t bgFadeAlpha = 0;
  bool fadeRising = false;
  int16_t fadeAlpha = 0;
  int16_t rankingBlink = 304;
  Sound musicIndex = Sound::kBattleMusic1;  // the battle music the play scene keeps playing
  uint32_t score = 0;
  uint32_t highScore = 0;
  int32_t gradeCode = kLowestGrade;
  // Every game recorded; a replay to play instead of the logo and title.
  ReplaySession replays;
};
