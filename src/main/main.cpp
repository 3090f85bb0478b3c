// The entry point: one game object for the whole run. Chance is seeded from the wall clock here;
// the headless runner seeds it from its options instead. `--version` prints the version and ends;
// `--replay FILE` shows a recorded game instead (status 2 for a replay that cannot be read, 3 for
// one that no longer matches); any other argument is ignored, as it always was.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "frame/version.h"
#include "platform/platform.h"
#include "records/replay_file.h"
#include "shell/shoot_game.h"

namespace {
constexpr int kBadReplay = 2;
constexpr int kReplayMismatch = 3;
}  // namespace

int main(int argc, char** argv) {
  std::optional<Replay> replay;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--version") {
      std::printf("zandrelle %s\n", kGameVersion);
      return 0;
    }
    if (std::string_view(argv[i]) == "--replay" && i + 1 < argc) {
      std::string error;
      replay = ReadReplayFile(argv[++i], error);
      if (!replay) {
        std::fprintf(stderr, "zandrelle: %s\n", error.c_str());
        return kBadReplay;
      }
    }
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  SeedRandom(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
  auto game = std::make_unique<ShootGame>();
  if (replay) game->PlayReplay(std::move(*replay), true);
  const int result = game->Run();
  if (result == -1 || game->loadFailed) {
    // Run ends the platform itself, except when it stops before its loop: the window closes here
    // then, and its size is kept.
    PlatformEnd();
    return 1;
  }
  if (game->replays.playing && !game->replays.verdict.matched) return kReplayMismatch;
  return 0;
}
