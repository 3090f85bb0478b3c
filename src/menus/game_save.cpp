// The game's save: the stored record (with the live settings when leaving the configuration
// screen) goes to save.dat when the player returns to the title.
#include "menus/menu_game.h"
#include "records/save_file.h"

void MenuGame::WriteSaveFile(Scene leavingScene) {
  // A folder that cannot be written leaves the game running with its record in memory.
  StoreSaveFile(leavingScene == Scene::kConfig ? SaveScope::kRankingAndSettings
                                               : SaveScope::kRanking);
}
