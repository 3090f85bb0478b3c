// The entry point: one game object for the whole run. Chance is seeded from the wall clock here;
// the headless runner seeds it from its options instead. `--version` prints the version and ends;
// `--replay FILE`, or a FILE alone (what the desktop passes for a double-clicked replay), shows a
// recorded game instead (status 2 for a replay that cannot be read, 3 for one that no longer
// matches); any other option is ignored, as it always was.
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
#include "platform/sdl/sdl_backend.h"
#include "replays/replay_file.h"
#include "replays/replay_game.h"
#include "replays/replay_session.h"

namespace {
constexpr int kBadReplay = 2;
constexpr int kReplayMismatch = 3;
}  // namespace

int main(int argc, char** argv) {
  std::optional<Replay> replay;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == "--version") {
      std::printf("zandrelle %s\n", kGameVersion);
      return 0;
    }
    const bool named = arg == "--replay" && i + 1 < argc;
    if (!named && (arg.empty() || arg[0] == '-')) continue;
    const char* path = named ? argv[++i] : argv[i];
    std::string error;
    replay = ReadReplayFile(path, error);
    if (!replay) {
      std::fprintf(stderr, "zandrelle: %s\n", error.c_str());
      // Opened from the desktop there is no terminal to read that in.
      if (!named) ShowErrorMessage("Zandrelle", ("This replay cannot be shown.\n\n" + error).c_str());
      return kBadReplay;
    }
    if (replay->gameVersion != kGameVersion) {
      std::fprintf(stderr, "zandrelle: %s: %s\n", path,
                   OtherVersionNotice(replay->gameVersion).c_str());
    }
  }
  platform::UseSdlBackend();
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  SeedRandom(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
  auto game = std::make_unique<ReplayGame>();
  game->OfferPractice();  // L on the title, Z over a watched replay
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
