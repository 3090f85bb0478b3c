// The game's save: the stored record (with the live settings when leaving the configuration
// screen) goes to save.dat when the player returns to the title, and what it has not received
// yet goes there when the program ends.
#include <cstdio>

#include "menus/menu_game.h"
#include "platform/platform.h"
#include "records/save_file.h"

void MenuGame::WriteSaveFile(Scene leavingScene) {
  // A save.dat that cannot be written leaves the game running with its record in memory; the
  // writer says why on standard error, and the window says that the record was not kept.
  const bool settings = leavingScene == Scene::kConfig;
  if (!StoreSaveFile(settings ? SaveScope::kRankingAndSettings : SaveScope::kRanking)) {
    ShowNotice(settings ? "The settings could not be saved (save.dat)"
                        : "The ranking could not be saved (save.dat)");
  }
}

void MenuGame::SaveUnsavedRecord() {
  // The game's own write points are the way back to the title; a player who ends the program
  // elsewhere (Escape on the ranking just after a name entry, a closed window on the configuration
  // screen) would otherwise lose what the screen has just shown as kept.
  const auto scope = UnsavedScope();
  if (!scope || StoreSaveFile(*scope)) return;
  std::fprintf(stderr, "zandrelle: cannot write %s at the end: the %s changed since it was last "
               "written %s lost\n", kSaveFilePath,
               *scope == SaveScope::kRankingAndSettings ? "ranking and settings" : "ranking",
               *scope == SaveScope::kRankingAndSettings ? "are" : "is");
}
