// The replay verification benchmark: a replay played as zandrelle-headless --replay plays it, once
// with the pixel work skipped (as verification without --shot does) and once with every picture
// drawn, each in a fresh child process. It prints frames per second of play in processor time of
// one core (start-up left out) and what a 10-minute game (36,000 frames) costs at that rate.
// Run it on one core: taskset -c 1 bench_replay [FOLDER_WITH_DATA] [REPLAY]
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "replays/replay_file.h"
#include "replays/replay_game.h"

namespace {

constexpr double kTenMinutes = 36000;  // frames at 60 Hz

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Result {
  double seconds = 0;  // processor time of the played frames
  long frames = 0;
  int matched = 0;
};

// Plays the replay in this process; fills result.
void Play(const Replay& replay, bool pixels, Result& result) {
  platform::HeadlessConfig config;
  config.hz = 60;
  config.frame = [] { return frameCounter; };
  config.soundIndex = [](int handle) { return static_cast<int>(SoundIndexOf(handle)); };
  platform::UseHeadlessBackend(config);
  SkipPixelWork(!pixels);
  auto game = std::make_unique<ReplayGame>();
  game->PlayReplay(replay, false);
  double start = 0;
  game->afterFrame = [&](GameFrame&) {
    if (result.frames == 0) start = ThreadCpuSeconds();  // after the first frame: start-up done
    result.frames += 1;
    result.seconds = ThreadCpuSeconds() - start;
    return true;
  };
  game->Run();
  result.frames -= 1;  // the first frame's time is not counted
  result.matched = game->replays.verdict.matched && game->replays.verdict.finished;
}

// One mode in a child process, so that each starts from a fresh program state.
Result PlayInChild(const Replay& replay, bool pixels) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    Result result;
    Play(replay, pixels, result);
    if (write(fds[1], &result, sizeof result) != sizeof result) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Result result;
  if (read(fds[0], &result, sizeof result) != sizeof result) std::fprintf(stderr, "child failed\n");
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ZANDRELLE_BINARY_DIR;
  const std::string path =
      argc > 2 ? argv[2]
               : std::string(ZANDRELLE_SOURCE_DIR) + "/tests/replays/level21-144hz-bombs-hyper.zrp";
  std::string error;
  const auto replay = ReadReplayFile(path, error);
  if (!replay) {
    std::fprintf(stderr, "bench_replay: %s\n", error.c_str());
    return 2;
  }
  if (chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "bench_replay: cannot enter %s\n", folder.c_str());
    return 2;
  }
  std::printf("replay %s: %u frames\n", path.c_str(), replay->frameCount);
  for (const bool pixels : {false, true}) {
    const Result r = PlayInChild(*replay, pixels);
    const double rate = r.seconds > 0 ? double(r.frames) / r.seconds : 0;
    std::printf("%-16s %7ld frames in %6.3f s: %9.0f frames/s; 36,000 frames in %6.2f s%s\n",
                pixels ? "with pixels" : "without pixels", r.frames, r.seconds, rate,
                rate > 0 ? kTenMinutes / rate : 0.0, r.matched ? "" : "  (DID NOT MATCH)");
  }
  return 0;
}
