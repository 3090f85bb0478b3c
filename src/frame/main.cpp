// The entry point: one game object for the whole run. Chance is seeded from the wall clock here;
// the headless runner seeds it from its options instead. `--version` prints the version and ends;
// any other argument is ignored, as it always was.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>

#include "frame/version.h"
#include "platform/platform.h"
#include "shell/shoot_game.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--version") {
      std::printf("zandrelle %s\n", kGameVersion);
      return 0;
    }
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  SeedRandom(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
  auto game = std::make_unique<ShootGame>();
  const int result = game->Run();
  return (result == -1 || game->loadFailed) ? 1 : 0;
}
