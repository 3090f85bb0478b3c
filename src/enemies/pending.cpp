// Placeholder definitions until the enemy manager and the collision pass land;
// each is removed as it is implemented.
#include "effects/effect_manager.h"
#include "enemies/enemy_manager.h"
#include "shell/shoot_game.h"

EnemyManager::EnemyManager() = default;
void EnemyManager::LoadEnemyResources() {}
void EnemyManager::ResetEnemies() {}
void EnemyManager::UpdateEnemies(float, float, EffectManager&) {}

void ShootGame::CheckCollisions() {}
void ShootGame::TestHit(MoverRecord&, MoverRecord&, int, int, int) {}
