// The entry point: one game object for the whole run.
#include <memory>

#include "shell/shoot_game.h"

int main() {
  auto game = std::make_unique<ShootGame>();
  game->Run();
  return game->loadFailed ? 1 : 0;
}
