// Start-up loading of every picture and sound, once, before the first frame: the player's, the
// enemies' and the effects' pictures, then the shell's own pictures and the pieces cut from them,
// then the 24 sounds registered in the sound bank's fixed index order. The first file that fails
// throws its group's LoadFailure naming it, and nothing after it is loaded.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "frame/key_hints.h"
#include "frame/load_failure.h"
#include "frame/sound_bank.h"
#include "frame/sprite_sheets.h"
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
void LoadShellCells(const char* path, const SheetGrid& grid, std::span<int32_t> cells) {
  LoadImageCellsOrFail(LoadFailureGroup::kShell, path, grid, cells.data());
}

int32_t Cut(const SheetRect& r, int32_t source) {
  return CutSubImage(r.x, r.y, r.width, r.height, source);
}

// Cuts each rectangle of a sheet into the handle beside it.
template <size_t N>
void CutAll(const std::array<SheetRect, N>& rects, int32_t source, int32_t* handles) {
  for (size_t i = 0; i < N; ++i) handles[i] = Cut(rects[i], source);
}

// The head-up display's pictures, all from items.bmp.
void CutHudPictures(ShootGame& game) {
  Hud& hud = game.hud;
  const int source = hud.sheetImage;
  CutAll(sheet::kHudLabels, source, hud.labels.data());
  hud.gaugeSegment = Cut(sheet::kHudGaugeSegment, source);
  hud.numbers.separator = Cut(sheet::kHudSeparator, source);
  hud.shipIcon = Cut(sheet::kHudShipIcon, source);
  hud.bombIcon = Cut(sheet::kHudBombIcon, source);
  CutAll(sheet::kHudDigits, source, hud.numbers.digits.data());
}

// The ranking font: letters and signs, rank numbers, grades, and the on-screen keyboard.
void CutRankingFont(ShootGame& game) {
  const int source = game.rankingFont.image;
  auto& glyphs = game.rankingFont.glyphs;
  const SheetGrid& keys = sheet::kKeyboardKeys;
  for (int r = 0; r < keys.rows; ++r) {
    for (int c = 0; c < keys.columns; ++c) {
      glyphs[keys.columns * r + c] =
          Cut({keys.cellWidth * c, keys.cellHeight * r, keys.cellWidth, keys.cellHeight}, source);
    }
  }
  static_assert(kLowestGrade == 124 && kHighestGrade == 138);
  CutAll(sheet::kRankLabels1, source, &glyphs[104]);
  CutAll(sheet::kRankLabels2, source, &glyphs[114]);
  CutAll(sheet::kGrades1, source, &glyphs[kLowestGrade]);
  CutAll(sheet::kGrades2, source, &glyphs[129]);
  CutAll(sheet::kGrades3, source, &glyphs[134]);
  glyphs[kHighestGrade] = Cut(sheet::kHighestGrade, source);
  game.nameEntry.keyboardImage = Cut(sheet::kKeyboard, source);
  game.nameEntry.keyCursorA = Cut(sheet::kKeyCursorA, source);
  game.nameEntry.keyCursorB = Cut(sheet::kKeyCursorB, source);
}

void CutNameEntryParts(ShootGame& game) {
  CutAll(sheet::kNameEntryParts, game.nameEntry.sheetImage, game.nameEntry.parts.data());
}

// The configuration screen's 54 glyphs: captions, values, digits and key names.
void CutConfigGlyphs(ShootGame& game) {
  CutAll(sheet::kConfigGlyphs, game.config.fontImage, game.config.glyphs.data());
}

// The title menu's pieces: prompt, heading, three entries below the first, and the two cursor
// marks.
void CutMenuParts(ShootGame& game) {
  CutAll(sheet::kMenuParts, game.title.menuImage, game.title.menuParts.data());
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
  LoadShellCells("DATA/level_up.bmp", sheet::kLevelUp, game.overlays.levelUpCells);
  LoadShellCells("DATA/page.bmp", sheet::kPageArrows, game.ranking.pageCells);
  game.overlays.hyperBanner = LoadShellImage("DATA/breaking_them.bmp");
  LoadShellCells("DATA/ranking_graph.bmp", sheet::kColumnHeads, game.ranking.columnHeads);
  game.logo.image = LoadShellImage("DATA/logo.bmp");
  for (int level = 0; level < BackgroundPicture::kLevels; ++level) {
    const std::string path = "DATA/BG[LV" + std::to_string(level) + "].jpg";
    bg[level] = LoadShellImage(path.c_str());
  }
  // The replays screen and the marks over a watched replay.
  if (game.replayHooks != nullptr) game.replayHooks->LoadPictures();
  game.listFont = MakeFont(nullptr, 18, 9, 3, -1, -1, 0, -1, -1);
  game.listSmallFont = MakeFont(nullptr, 13, 9, 3, -1, -1, 0, -1, -1);
}

// The hint fonts and the pause's pictures, after every other picture.
void LoadKeyPictures(ShootGame& game) {
  CutHintFonts(LoadShellImage("DATA/hint_font.bmp"));
  const int32_t pause = LoadShellImage("DATA/pause.bmp");
  game.pauseWord = Cut(sheet::kPauseWord, pause);
  CutAll(sheet::kPauseLines, pause, game.pauseLines.data());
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
  LoadKeyPictures(*this);
}
