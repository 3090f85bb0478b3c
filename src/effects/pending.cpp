// Placeholder definitions until the effects and items land; each is removed as it is implemented.
#include "effects/effect_manager.h"

EffectManager::EffectManager() = default;
void EffectManager::LoadEffectResources() {}
void EffectManager::ResetEffects() {}
void EffectManager::SpawnEffect(int16_t, float, float, float, float, int32_t) {}
void EffectManager::UpdateEffects() {}
void EffectManager::SpawnItem(int16_t, float, float, float, float) {}
void EffectManager::UpdateItems(float, float) {}
