// Start-up loading of every picture and sound, once, before the first frame: the player's, the
// enemies' and the effects' pictures, then the shell's own pictures and the pieces cut from them,
// then the 24 sounds registered in the sound bank's fixed index order. The first file that fails
// throws its group's LoadFailure naming it, and nothing after it is loaded.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "frame/load_failure.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "shell/shell_internal.h"
#include "shell/shoot_game.h"

namespace {

// Key of the packed resource archive. The game reads plain files under DATA, so the key opens
// nothing today; it stays a setting so that a packed release needs no code change.
constexpr const char* kArchiveKey = "zq7vkr2m9tlw";

constexpr int kSoundVoices = 3;  // each sound can sound three times at once

// A whole picture, or the shell's failure value.
int32_t LoadShellImage(const char* path) { return LoadImageOrFail(LoadFailureGroup::kShell, path); }

// A picture cut into a grid of cells, row by row from the top-left, or the shell's failure value.
void LoadShellCells(const char* path, int columns, int rows, int cellWidth, int cellHeight,
                    std::span<int32_t> cells) {
  LoadImageCellsOrFail(LoadFailureGroup::kShell, path, static_cast<int>(cells.size()), columns,
                       rows, cellWidth, cellHeight, cells.data());
}

struct Rect {
  int x, y, width, height;
};

// The head-up display's pictures, all from items.bmp.
void CutHudPictures(ShootGame& game) {
  const int source = game.hud.sheetImage;
  constexpr std::array<Rect, 6> kLabels{{{0, 0, 100, 20},
                                         {100, 0, 80, 20},
                                         {0, 20, 100, 20},
                                         {100, 20, 80, 20},
                                         {180, 0, 60, 20},
                                         {60, 60, 100, 20}}};
  for (size_t i = 0; i < kLabels.size(); ++i) {
    const Rect& r = kLabels[i];
    game.hud.labels[i] = CutSubImage(r.x, r.y, r.width, r.height, source);
  }
  game.hud.gaugeSegment = CutSubImage(180, 20, 4, 20, source);
  game.hud.numbers.separator = CutSubImage(200, 40, 20, 20, source);
  game.hud.shipIcon = CutSubImage(0, 72, 24, 16, source);
  game.hud.bombIcon = CutSubImage(24, 72, 24, 16, source);
  for (int d = 0; d < 10; ++d) game.hud.numbers.digits[d] = CutSubImage(20 * d, 40, 20, 20, source);
}

// The ranking font: letters and signs, rank numbers, grades, and the on-screen keyboard.
void CutRankingFont(ShootGame& game) {
  const int source = game.rankingFont.image;
  auto& glyphs = game.rankingFont.glyphs;
  constexpr int kColumns = 13;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      glyphs[kColumns * r + c] = CutSubImage(32 * c, 32 * r, 32, 32, source);
    }
  }
  for (int j = 0; j < 10; ++j) glyphs[104 + j] = CutSubImage(416, 32 * j, 64, 32, source);
  for (int j = 0; j < 10; ++j) glyphs[114 + j] = CutSubImage(480, 32 * j, 64, 32, source);
  for (int j = 0; j < 5; ++j) glyphs[kLowestGrade + j] = CutSubImage(80 * j, 256, 80, 32, source);
  for (int j = 0; j < 5; ++j) glyphs[129 + j] = CutSubImage(80 * j, 288, 80, 32, source);
  for (int j = 0; j < 4; ++j) glyphs[134 + j] = CutSubImage(80 * j, 320, 80, 32, source);
  glyphs[kHighestGrade] = CutSubImage(320, 320, 128, 32, source);
  game.nameEntry.keyboardImage = CutSubImage(0, 0, 416, 256, source);
  game.nameEntry.keyCursorA = CutSubImage(448, 320, 32, 32, source);
  game.nameEntry.keyCursorB = CutSubImage(480, 320, 32, 32, source);
}

void CutNameEntryParts(ShootGame& game) {
  constexpr std::array<Rect, 4> kParts{
      {{0, 0, 576, 48}, {0, 48, 216, 24}, {216, 48, 216, 24}, {0, 72, 408, 24}}};
  for (size_t i = 0; i < kParts.size(); ++i) {
    const Rect& r = kParts[i];
    game.nameEntry.parts[i] = CutSubImage(r.x, r.y, r.width, r.height, game.nameEntry.sheetImage);
  }
}

// The configuration screen's 54 glyphs: captions, values, digits and key names.
void CutConfigGlyphs(ShootGame& game) {
  const int source = game.config.fontImage;
  auto& glyphs = game.config.glyphs;
  auto cut = [&](int index, Rect r) {
    glyphs[index] = CutSubImage(r.x, r.y, r.width, r.height, source);
  };
  for (int j = 0; j < 8; ++j) cut(j, {0, 32 * j, 144, 32});
  cut(8, {144, 0, 96, 32});
  cut(9, {240, 0, 96, 32});
  cut(10, {336, 0, 128, 32});
  cut(11, {144, 96, 48, 32});
  cut(12, {192, 96, 48, 32});
  cut(13, {480, 128, 32, 32});
  for (int j = 0; j <= 10; ++j) cut(14 + j, {144 + 32 * j, 32, 32, 32});
  for (int j = 0; j <= 7; ++j) cut(25 + j, {144 + 32 * j, 64, 32, 32});
  for (int j = 0; j <= 8; ++j) cut(33 + j, {144 + 32 * j, 128, 32, 32});
  cut(42, {432, 128, 48, 32});
  cut(43, {144, 160, 208, 32});
  cut(44, {144, 192, 352, 32});
  cut(45, {352, 160, 272, 32});
  cut(46, {144, 224, 336, 32});
  cut(47, {144, 256, 320, 32});
  cut(48, {464, 0, 160, 32});
  cut(49, {464, 64, 160, 32});
  cut(50, {464, 96, 160, 32});
  cut(51, {240, 96, 64, 32});
  cut(52, {304, 96, 64, 32});
  cut(53, {368, 96, 64, 32});
}

// The title menu's pieces: prompt, heading, three entries below the first, and the two cursor
// marks.
void CutMenuParts(ShootGame& game) {
  constexpr std::array<Rect, 7> kParts{{{0, 0, 192, 32},
                                        {0, 32, 192, 32},
                                        {32, 64, 128, 32},
                                        {32, 96, 128, 32},
                                        {32, 128, 128, 32},
                                        {0, 64, 32, 32},
                                        {160, 64, 32, 32}}};
  for (size_t i = 0; i < kParts.size(); ++i) {
    const Rect& r = kParts[i];
    game.title.menuParts[i] = CutSubImage(r.x, r.y, r.width, r.height, game.title.menuImage);
  }
}

void LoadShellPictures(ShootGame& game) {
  auto& bg = game.backgrounds;
  game.title.titleImage = LoadShellImage("DATA/GAMETITLE.bmp");
  bg[BackgroundPicture::kTitle] = LoadShellImage("DATA/BG[TITLE].jpg");
  bg[BackgroundPicture::kRanking] = LoadShellImage("DATA/BG[RANKING].jpg");
  bg[BackgroundPicture::kConfig] = LoadShellImage("DATA/BG[CONFIG].jpg");
  bg[BackgroundPicture::kQuit] = LoadShellImage("DATA/BG[QUIT].jpg");
  game.title.menuImage = LoadShellImage("DATA/menu.bmp");
  CutMenuParts(game);
  game.config.cursorMark = game.title.menuParts[5];
  game.rankingFont.image = LoadShellImage("DATA/ranking_font.bmp");
  game.config.fontImage = LoadShellImage("DATA/config_font.bmp");
  game.notInstallImage = LoadShellImage("DATA/not_install.bmp");
  game.gameEnd.gameClearImage = LoadShellImage("DATA/GAMECLEAR.bmp");
  game.gameEnd.gameOverImage = LoadShellImage("DATA/GAMEOVER.bmp");
  game.ranking.titleImage = LoadShellImage("DATA/ranking.bmp");
  game.config.titleImage = LoadShellImage("DATA/config.bmp");
  game.nameEntry.enterNameImage = LoadShellImage("DATA/enter_name.bmp");
  game.nameEntry.sheetImage = LoadShellImage("DATA/name_entry.bmp");
  game.title.underImage = LoadShellImage("DATA/under.bmp");
  game.ranking.backToTitle = LoadShellImage("DATA/back_totitle.bmp");
  game.config.backToTitle = game.ranking.backToTitle;
  game.overlays.aimMark = LoadShellImage("DATA/target.bmp");
  game.hud.sheetImage = LoadShellImage("DATA/items.bmp");
  LoadShellCells("DATA/level_up.bmp", 1, 2, 128, 32, game.overlays.levelUpCells);
  LoadShellCells("DATA/page.bmp", 1, 2, 48, 24, game.ranking.pageCells);
  game.overlays.hyperBanner = LoadShellImage("DATA/breaking_them.bmp");
  LoadShellCells("DATA/ranking_graph.bmp", 2, 2, 48, 16, game.ranking.columnHeads);
  game.logo.image = LoadShellImage("DATA/logo.bmp");
  for (int level = 0; level < BackgroundPicture::kLevels; ++level) {
    const std::string path = "DATA/BG[LV" + std::to_string(level) + "].jpg";
    bg[level] = LoadShellImage(path.c_str());
  }
}

void LoadSounds() {
  for (const SoundFile& file : kSoundFiles) {
    const int handle = LoadSoundOrFail(LoadFailureGroup::kSounds, file.path, kSoundVoices);
    if (file.baseVolume == kMusicVolume) {
      RegisterMusic(handle);
    } else {
      RegisterEffect(handle, file.baseVolume);
    }
  }
}

}  // namespace

void ShootGame::LoadResources() {
  SetArchiveKey(kArchiveKey);
  player.LoadPlayerResources();         // throws LoadFailureGroup::kPlayer
  enemyManager.LoadEnemyResources();    // throws LoadFailureGroup::kEnemies
  effectManager.LoadEffectResources();  // throws LoadFailureGroup::kEffects
  LoadShellPictures(*this);
  CutHudPictures(*this);
  CutRankingFont(*this);
  CutNameEntryParts(*this);
  CutConfigGlyphs(*this);
  LoadSounds();
}
