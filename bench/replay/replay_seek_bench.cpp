// The jump benchmark: a 30-minute game is recorded first (the ship never lost, the laser held while
// it weaves up and down, a bomb now and then), then watched; the jumps a watcher makes are timed in
// processor time of one core: from the start to the last minute at once (nothing kept yet), Right
// pressed again and again up to it (the slowest press), ten seconds back from within the last
// minute, ten seconds on and back there, a jump back once the replay has played to its end, and
// the jump to the last minute once the look-ahead of a watched replay has run to the end; and a
// take-over 25 minutes in: from the key to the first frame played live, shown.
// Each part runs in a child process.
// Run it on one core: taskset -c 1 bench_replay_seek [FOLDER_WITH_DATA]
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "replays/replay_file.h"
#include "replays/replay_game.h"

namespace {

constexpr uint32_t kMinute = 3600;         // frames at 60 Hz
constexpr uint32_t kGameFrames = 30 * kMinute;
constexpr uint32_t kPlayStarts = 287;      // Z on the prompt at 282, on start at 286
constexpr const char* kRecorded = "bench-seek-30min.zrp";

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void UseHeadless(std::function<int()> pad, const uint32_t* frame) {
  platform::HeadlessConfig config;
  config.hz = 60;
  config.pad = std::move(pad);
  config.frame = [frame] { return *frame; };
  config.soundIndex = [](int handle) { return static_cast<int>(SoundIndexOf(handle)); };
  platform::UseHeadlessBackend(config);
}

// The weaving pad of the recorded game, by main-loop frame.
int RecordedPad(uint32_t frame) {
  if (frame == 282 || frame == 286) return kPadButton1;
  if (frame < kPlayStarts) return 0;
  int pad = kPadButton1;
  pad |= (frame / 90) % 2 == 0 ? kPadUp : kPadDown;
  if ((frame / 45) % 4 == 1) pad |= kPadRight;
  if ((frame / 45) % 4 == 3) pad |= kPadLeft;
  if (frame % 1200 == 600) pad |= kPadButton3;
  return pad;
}

void Record() {
  uint32_t loopFrames = 0;
  UseHeadless([&] { return RecordedPad(loopFrames); }, &loopFrames);
  SkipPixelWork(true);
  SeedRandom(7);
  auto game = std::make_unique<ReplayGame>();
  game->player.godMode = true;
  game->replays.folder.clear();
  game->replays.firstGamePath = kRecorded;
  game->afterFrame = [&](GameFrame&) { return ++loopFrames < kPlayStarts + kGameFrames; };
  game->Run();
}

// Watches the recorded replay; in its first frame runs `jumps` and reports their time.
double TimeJumps(const std::function<void(ReplayGame&)>& jumps) {
  std::string error;
  auto replay = ReadReplayFile(kRecorded, error);
  if (!replay) {
    std::fprintf(stderr, "bench_replay_seek: %s\n", error.c_str());
    std::exit(1);
  }
  uint32_t loopFrames = 0;
  UseHeadless([] { return 0; }, &loopFrames);
  auto game = std::make_unique<ReplayGame>();
  game->PlayReplay(std::move(*replay), true);
  double seconds = 0;
  game->afterFrame = [&](GameFrame& frame) {
    const double start = ThreadCpuSeconds();
    jumps(static_cast<ReplayGame&>(frame));
    seconds = ThreadCpuSeconds() - start;
    if (!game->replays.verdict.matched) std::fprintf(stderr, "bench_replay_seek: mismatch\n");
    return false;
  };
  game->Run();
  return seconds;
}

// Watches the recorded replay as a 60 Hz window does, giving the look-ahead each frame's 8 ms,
// until it has run to the end; then jumps to `to`. Gives the seconds watched (frames shown / 60)
// or, with `timeJump`, the jump's processor time.
double WatchThenJump(uint32_t to, bool timeJump) {
  std::string error;
  auto replay = ReadReplayFile(kRecorded, error);
  if (!replay) std::exit(1);
  uint32_t loopFrames = 0;
  UseHeadless([] { return 0; }, &loopFrames);
  auto game = std::make_unique<ReplayGame>();
  game->PlayReplay(std::move(*replay), true);
  const uint32_t last = game->replays.playing->frameCount - 1;
  double result = 0;
  game->afterFrame = [&](GameFrame&) {
    ++loopFrames;
    if (game->replays.LookedAheadTo() < last) {
      game->replays.LookAhead(*game, std::chrono::steady_clock::now() + std::chrono::milliseconds(8));
      return true;
    }
    const double start = ThreadCpuSeconds();
    game->replays.SeekTo(*game, to);
    result = timeJump ? ThreadCpuSeconds() - start : loopFrames / 60.0;
    if (!game->replays.verdict.matched) std::fprintf(stderr, "bench_replay_seek: mismatch\n");
    return false;
  };
  game->Run();
  return result;
}

// Watches the recorded replay until the look-ahead has run to the end, jumps to `at`, and takes
// the ship over there (as the take-over key does at the next frame): the processor time from the
// key to the end of the first frame played live, drawn and presented, and that frame's alone.
struct TakeOverTimes {
  double toFirstLiveFrame = 0;
  double watchedFrame = 0;  // a frame of the replay just before, for comparison
};
TakeOverTimes TakeOverAt(uint32_t at) {
  std::string error;
  auto replay = ReadReplayFile(kRecorded, error);
  if (!replay) std::exit(1);
  uint32_t loopFrames = 0;
  UseHeadless([] { return kPadButton1 | kPadUp; }, &loopFrames);
  auto game = std::make_unique<ReplayGame>();
  game->OfferPractice();
  game->practice.path.clear();
  game->replays.folder.clear();
  game->PlayReplay(std::move(*replay), true);
  const uint32_t last = game->replays.playing->frameCount - 1;
  TakeOverTimes times;
  double start = 0;
  enum { kLooking, kWatching, kTaking } step = kLooking;
  game->afterFrame = [&](GameFrame&) {
    ++loopFrames;
    const double now = ThreadCpuSeconds();
    if (step == kLooking) {
      if (game->replays.LookedAheadTo() < last) {
        game->replays.LookAhead(*game,
                                std::chrono::steady_clock::now() + std::chrono::milliseconds(8));
        return true;
      }
      game->replays.SeekTo(*game, at - 1);
      step = kWatching;
      start = ThreadCpuSeconds();
      return true;
    }
    if (step == kWatching) {
      times.watchedFrame = now - start;
      game->replays.takeOverAt = game->replays.FramesPlayed();  // the key, read at the next frame
      step = kTaking;
      start = ThreadCpuSeconds();
      return true;
    }
    times.toFirstLiveFrame = now - start;
    if (game->replays.playing || !game->replays.TookOver()) {
      std::fprintf(stderr, "bench_replay_seek: the replay was not taken over\n");
    }
    return false;
  };
  game->Run();
  return times;
}

double InChild(const std::function<double()>& part) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const double seconds = part();
    if (write(fds[1], &seconds, sizeof seconds) != sizeof seconds) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  double seconds = -1;
  if (read(fds[0], &seconds, sizeof seconds) != sizeof seconds) std::fprintf(stderr, "child failed\n");
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ZANDRELLE_BINARY_DIR;
  if (chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "bench_replay_seek: cannot enter %s\n", folder.c_str());
    return 2;
  }
  InChild([] {
    Record();
    return 0.0;
  });
  std::string error;
  const auto replay = ReadReplayFile(kRecorded, error);
  if (!replay) {
    std::fprintf(stderr, "bench_replay_seek: no recording: %s\n", error.c_str());
    return 1;
  }
  const uint32_t frames = replay->frameCount;
  const uint32_t lastMinute = frames - kMinute;
  std::printf("replay of %u frames (%.1f min), %zu bytes\n", frames, frames / double(kMinute),
              EncodeReplay(*replay).size());
  const double toLastMinute = InChild([&] {
    return TimeJumps([&](ReplayGame& g) { g.replays.SeekTo(g, lastMinute); });
  });
  std::printf("start -> last minute (frame %u) at once:          %7.3f s\n", lastMinute,
              toLastMinute);
  const double slowestPress = InChild([&] {
    double slowest = 0;
    TimeJumps([&](ReplayGame& g) {
      while (g.replays.FramesPlayed() < lastMinute) {
        const double start = ThreadCpuSeconds();
        g.replays.SeekTo(g, g.replays.FrameAfter(10000));
        slowest = std::max(slowest, ThreadCpuSeconds() - start);
      }
    });
    return slowest;
  });
  std::printf("Right pressed again and again to the last minute: %7.3f s the slowest press\n",
              slowestPress);
  const double backFromMiddle = InChild([&] {
    double back = 0;
    TimeJumps([&](ReplayGame& g) {
      g.replays.SeekTo(g, lastMinute + 1200);
      const double start = ThreadCpuSeconds();
      g.replays.SeekTo(g, g.replays.FrameAfter(-10000));
      back = ThreadCpuSeconds() - start;
    });
    return back;
  });
  std::printf("10 s back from 20 s into the last minute:          %7.3f s\n", backFromMiddle);
  const double onAndBack = InChild([&] {
    double back = 0;
    TimeJumps([&](ReplayGame& g) {
      g.replays.SeekTo(g, lastMinute);
      g.replays.SeekTo(g, g.replays.FrameAfter(10000));
      const double start = ThreadCpuSeconds();
      g.replays.SeekTo(g, g.replays.FrameAfter(-10000));
      back = ThreadCpuSeconds() - start;
    });
    return back;
  });
  std::printf("then 10 s on and 10 s back: the jump back         %7.3f s\n", onAndBack);
  const double backFromEnd = InChild([&] {
    double back = 0;
    TimeJumps([&](ReplayGame& g) {
      g.replays.SeekTo(g, frames - 1);
      const double start = ThreadCpuSeconds();
      g.replays.SeekTo(g, lastMinute);
      back = ThreadCpuSeconds() - start;
    });
    return back;
  });
  std::printf("played to the end, then back to the last minute:  %7.3f s\n", backFromEnd);
  const uint32_t farthest = lastMinute + 1799;  // the farthest a frame lies from a kept state
  const double watched = InChild([&] { return WatchThenJump(farthest, false); });
  const double afterLookAhead = InChild([&] { return WatchThenJump(farthest, true); });
  std::printf("watched with the look-ahead (8 ms a frame) for %.1f s, then to frame %u: %7.3f s\n",
              watched, farthest, afterLookAhead);
  const uint32_t minute25 = 25 * kMinute;
  const double tookOver = InChild([&] { return TakeOverAt(minute25).toFirstLiveFrame; });
  const double watchedFrame = InChild([&] { return TakeOverAt(minute25).watchedFrame; });
  std::printf("take-over at minute 25 (frame %u), after the look-ahead: key to first live frame "
              "%7.4f s (a watched frame: %7.4f s)\n",
              minute25, tookOver, watchedFrame);
  std::remove(kRecorded);
  return 0;
}
