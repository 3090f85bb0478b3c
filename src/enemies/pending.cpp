// Placeholder definitions until the mover model, the enemy manager and the collision pass land;
// each is removed as it is implemented.
#include "effects/effect_manager.h"
#include "enemies/enemy_manager.h"
#include "enemies/mover.h"
#include "shell/shoot_game.h"

int AddFrame(AnimationSet&, int index, int32_t) { return index; }
int SetFramePeriod(AnimationSet&, int index, int32_t) { return index; }
void DrawAnimation(const AnimationSet&, int, int, int) {}
void DrawAnimationRotated(const AnimationSet&, int, int, float) {}
void DrawAnimationBlended(const AnimationSet&, int, int, int, int, int) {}
void DrawAnimationQuad(const AnimationSet&, int, int, int, int, int, int, int, int, int) {}
void DrawAnimationAtTime(const AnimationSet&, int, int, int, int16_t) {}
void UpdateMoverList(MoverList&, float, float) {}

EnemyManager::EnemyManager() = default;
void EnemyManager::LoadEnemyResources() {}
void EnemyManager::ResetEnemies() {}
void EnemyManager::UpdateEnemies(float, float, EffectManager&) {}

void ShootGame::CheckCollisions() {}
void ShootGame::TestHit(MoverRecord&, MoverRecord&, int, int, int) {}
