// Placeholder definitions until the player, its weapons and the head-up display land; each is
// removed as it is implemented.
#include "player/player.h"
#include "shell/shoot_game.h"

Player::Player() { shipParts.resize(3); }
void Player::LoadPlayerResources() {}
void Player::ResetPlayer() {}
void Player::UpdatePlayer(EffectManager&, LockList&) {}

void ShootGame::DrawHud() {}
