// Placeholder definitions until the shell screens land; each is removed as it is implemented.
#include "shell/shoot_game.h"

void ShootGame::LoadResources() {}
void ShootGame::EnterLogo() {}
void ShootGame::EnterTitle() {}
void ShootGame::EnterPlay() {}
void ShootGame::EnterNameEntry() {}
void ShootGame::LogoScene() {}
void ShootGame::TitleScene() {}
void ShootGame::PlayScene() {}
void ShootGame::GameClearScene() {}
void ShootGame::GameOverScene() {}
void ShootGame::BackgroundCrossfade(int16_t) {}
