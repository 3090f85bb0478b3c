// Placeholder definitions until the records screens land; each is removed as it is implemented.
#include "shell/shoot_game.h"

void ShootGame::WriteSaveFile(int32_t) {}
void ShootGame::RankingScene() {}
void ShootGame::NameEntryScene() {}
void ShootGame::ConfigScene() {}
void ShootGame::InsertRankingEntry(const std::array<int16_t, 8>&, uint32_t, int16_t) {}
