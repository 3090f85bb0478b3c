// Verification throughput: replays played by the board's verifier (the runner in its sandbox, with
// its limits), timed in the child's processor time (user + system, one core).
// usage: bench_board_verify RUNNER DATA REPLAY...
// Prints for each replay its frames, the child's processor seconds and frames per second per core.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "replays/replay_file.h"
#include "verifier.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_board_verify RUNNER DATA REPLAY...\n");
    return 2;
  }
  board::VerifierConfig config;
  config.runner = argv[1];
  config.data = argv[2];
  board::Verifier verifier(config);
  std::atomic<bool> never{false};
  std::printf("%-40s %10s %10s %12s %14s\n", "replay", "minutes", "frames", "cpu s",
              "frames/s/core");
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const board::Blob bytes(std::istreambuf_iterator<char>(in), {});
    std::string error;
    const auto replay = DecodeReplay(bytes, error);
    if (!replay) {
      std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
      return 1;
    }
    const board::ChildRun run = verifier.Play(bytes, never);
    if (run.exitStatus != 0 || run.verdictJson.find("\"verified\"") == std::string::npos) {
      std::fprintf(stderr, "%s: not verified (status %d): %s %s\n", argv[i], run.exitStatus,
                   run.verdictJson.c_str(), run.stderrText.c_str());
      return 1;
    }
    std::printf("%-40s %10.1f %10u %12.3f %14.0f\n",
                std::filesystem::path(argv[i]).filename().c_str(),
                double(ReplayLengthMillis(*replay)) / 60000.0, replay->frameCount, run.cpuSeconds,
                replay->frameCount / run.cpuSeconds);
  }
  return 0;
}
