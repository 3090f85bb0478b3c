// The entry point: one game object for the whole run. Chance is seeded from the wall clock here;
// the headless runner seeds it from its options instead.
#include <chrono>
#include <memory>

#include "platform/platform.h"
#include "shell/shoot_game.h"

int main() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  SeedRandom(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
  auto game = std::make_unique<ShootGame>();
  const int result = game->Run();
  return (result == -1 || game->loadFailed) ? 1 : 0;
}
