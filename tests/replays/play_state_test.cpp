// The state of play declared once (replays/play_state.h): whatever a jump in a watched replay
// starts from (a kept state, the look-ahead's, the start) and however often the look-ahead has
// played on and put the game back, every frame shown afterwards is the frame straight play shows
// at that point of the replay: the same sync code and the same pixels. Replays of random play, so
// that state no one listed on purpose is exercised too; a play variable missing from the
// declaration shows here as a frame that differs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "frame/game_frame.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/render/renderer.h"
#include "replays/play_state.h"
#include "replays/replay_file.h"
#include "replays/replay_game.h"
#include "support/runner.h"

namespace {

namespace fs = std::filesystem;

// What one shown frame of a watched replay showed.
struct Shown {
  uint32_t code = 0;    // the sync code after it
  uint64_t pixels = 0;  // a hash of its picture

  bool operator==(const Shown&) const = default;
};

uint64_t PictureHash() {
  const uint32_t* pixels = platform::FramePixels();
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (int i = 0; i < platform::kScreenWidth * platform::kScreenHeight; ++i) {
    hash = (hash ^ pixels[i]) * 1099511628211ull;
  }
  return hash;
}

// A game of random play from the title on (the runner's monkey), recorded; its replay.
std::optional<Replay> RandomGame(const std::string& seed, const std::vector<std::string>& extra) {
  const fs::path dir =
      fs::temp_directory_path() / ("zandrelle-play-state-" + std::to_string(getpid()) + "-" + seed);
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "start.txt") << "282 z\n286 z\n";
  std::vector<std::string> args = {"--input", "start.txt", "--monkey", seed, "--seed", seed,
                                   "--frames", "2600", "--record", "game.zrp"};
  args.insert(args.end(), extra.begin(), extra.end());
  const RunnerResult run = RunHeadless(dir, args);
  EXPECT_EQ(run.status, 0) << run.errors;
  std::string error;
  auto replay = ReadReplayFile((dir / "game.zrp").string(), error);
  EXPECT_TRUE(replay) << error;
  fs::remove_all(dir);
  return replay;
}

// Watches the replay headless to its end; `act` runs after every shown frame and may jump or look
// ahead. What each shown frame showed, by the replay frame it was.
std::multimap<uint32_t, Shown> Watch(const Replay& replay,
                                     const std::function<void(ReplayGame&)>& act) {
  platform::UseHeadlessBackend(platform::HeadlessConfig{});
  auto game = std::make_unique<ReplayGame>();
  game->replays.recordGames = false;
  game->PlayReplay(replay, true);
  std::multimap<uint32_t, Shown> shown;
  game->afterFrame = [&](GameFrame&) {
    shown.emplace(game->replays.FramesPlayed(), Shown{PlaySyncCode(*game), PictureHash()});
    if (act) act(*game);
    return true;
  };
  game->Run();
  EXPECT_TRUE(game->replays.verdict.matched) << game->replays.verdict.message;
  return shown;
}

TEST(PlayState, EveryFrameShownAfterJumpsAndLookAheadsIsTheFrameStraightPlayShows) {
  struct Game {
    const char* seed;
    std::vector<std::string> extra;
  };
  for (const Game& g : {Game{"11", {}}, Game{"41", {"--god", "--level", "11"}}}) {
    SCOPED_TRACE(std::string("monkey ") + g.seed);
    const auto replay = RandomGame(g.seed, g.extra);
    ASSERT_TRUE(replay);
    ASSERT_GT(replay->frameCount, 600u);
    const auto straight = Watch(*replay, nullptr);

    // Every shown frame, the look-ahead plays on a little and puts the game back; every 37th, a
    // jump to a frame drawn at random, back or on.
    std::mt19937 chance(std::stoul(g.seed));
    int frames = 0, jumps = 0;
    const auto jumped = Watch(*replay, [&](ReplayGame& game) {
      game.replays.LookAhead(game, std::chrono::steady_clock::now());
      if (++frames % 37 != 0) return;
      const uint32_t last = game.replays.playing->frameCount - 1;
      game.replays.SeekTo(game, std::uniform_int_distribution<uint32_t>(1, last - 1)(chance));
      ++jumps;
    });
    EXPECT_GT(jumps, 10);

    int compared = 0, differing = 0;
    for (const auto& [frame, seen] : jumped) {
      const auto expected = straight.find(frame);
      ASSERT_NE(expected, straight.end()) << "frame " << frame << " was never shown straight";
      ++compared;
      if (seen == expected->second) continue;
      if (++differing <= 5) {
        const bool samePicture = seen.pixels == expected->second.pixels;
        ADD_FAILURE() << "frame " << frame << " after a jump or a look-ahead differs from straight "
                      << "play (sync code " << seen.code << ", straight " << expected->second.code
                      << (samePicture ? "; the same picture)" : "; another picture)");
      }
    }
    EXPECT_EQ(differing, 0) << "of " << compared << " frames compared";
    EXPECT_GT(compared, 500);
  }
}

}  // namespace
