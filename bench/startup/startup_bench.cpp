// The start-up benchmark: how long the real program takes from its process start to its first
// presented frame (the logo), and how much memory a whole game holds at its peak.
// It starts zandrelle-headless as a child, again and again, and takes the time from just before
// the fork to the arrival of the runner's first state line, which the runner prints once frame 0
// has been presented. Peak memory is the largest resident size the kernel reports for a child: the
// start-up runs, and one longer run that plays a game at level 20 with its heaviest scenes.
// Usage: bench_startup [FOLDER_WITH_DATA] [RUNS] [GAME_FRAMES]; GAME_FRAMES 0 leaves out the long
// run.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct RunResult {
  double firstFrameMs = -1;  // process start to the first state line; -1 if none came
  double totalMs = 0;        // process start to its exit
  double cpuMs = 0;          // user + system time of the child
  long peakKiB = 0;          // largest resident size
  int status = -1;
};

double Millis(const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; }

RunResult RunChild(const std::string& runner, const std::vector<std::string>& args) {
  RunResult result;
  int out[2];
  if (pipe(out) != 0) return result;
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv{const_cast<char*>(runner.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(runner.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
    if (result.firstFrameMs < 0 && std::find(buffer, buffer + n, '\n') != buffer + n) {
      result.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.totalMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  result.cpuMs = Millis(usage.ru_utime) + Millis(usage.ru_stime);
  result.peakKiB = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ZANDRELLE_BINARY_DIR;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const int gameFrames = argc > 3 ? std::max(0, std::atoi(argv[3])) : 72000;
  if (chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "bench_startup: cannot enter %s\n", folder.c_str());
    return 1;
  }
  const std::string runner = "./zandrelle-headless";
  // The first run warms the page cache, as any start after the first one finds it.
  RunChild(runner, {"--frames", "2", "--state-every", "1"});

  std::vector<double> first, total, cpu;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    const RunResult r = RunChild(runner, {"--frames", "2", "--state-every", "1"});
    if (r.status != 0 || r.firstFrameMs < 0) {
      std::fprintf(stderr, "bench_startup: the runner failed (status %d)\n", r.status);
      return 1;
    }
    first.push_back(r.firstFrameMs);
    total.push_back(r.totalMs);
    cpu.push_back(r.cpuMs);
    peak = std::max(peak, r.peakKiB);
  }
  std::printf("start-up over %d runs (process start to the first presented frame):\n", runs);
  std::printf("  wall clock   median %6.1f ms   p90 %6.1f ms   best %6.1f ms\n",
              Percentile(first, 0.5), Percentile(first, 0.9), Percentile(first, 0));
  std::printf("  whole run    median %6.1f ms (start-up, one frame, shutting down)\n",
              Percentile(total, 0.5));
  std::printf("  processor    median %6.1f ms (user + system of the whole run)\n",
              Percentile(cpu, 0.5));
  std::printf("  peak resident memory of a start-up: %.1f MiB\n", double(peak) / 1024);

  if (gameFrames == 0) return 0;
  // A whole game: from the title (button 1 on every other frame until a game starts) into a game
  // from level 20 on with the ship never destroyed and a monkey at the pad, 20 minutes of play at
  // 60 frames a second (by default).
  char script[] = "/tmp/bench_startup_XXXXXX";
  const int fd = mkstemp(script);
  if (fd < 0) return 1;
  std::string lines;
  for (int frame = 282; frame <= 6000; frame += 2) lines += std::to_string(frame) + " z\n";
  const bool written = write(fd, lines.data(), lines.size()) == ssize_t(lines.size());
  close(fd);
  const RunResult game = written
                             ? RunChild(runner, {"--frames", std::to_string(gameFrames), "--level",
                                                 "20", "--god", "--monkey", "1", "--input", script,
                                                 "--state-every", std::to_string(gameFrames)})
                             : RunResult{};
  unlink(script);
  if (game.status != 0) {
    std::fprintf(stderr, "bench_startup: the long run failed (status %d)\n", game.status);
    return 1;
  }
  std::printf("peak resident memory of a whole game (%d frames, level 20 on): %.1f MiB\n",
              gameFrames, double(game.peakKiB) / 1024);
  return 0;
}
