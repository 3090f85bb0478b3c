// zandrelle-board: the score board server. Every submitted replay is played again by the game's
// own headless runner before its score counts. SQLite in its data folder by default (one process),
// PostgreSQL for several processes on several machines. SIGINT or SIGTERM stops it gracefully:
// no new requests, replays being verified are given back to the queue.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board_http.h"
#include "board_options.h"
#include "board_store.h"
#include "verifier.h"
#include "worker_pool.h"

namespace fs = std::filesystem;

namespace {

// The folder this program lies in, for the runner and DATA built beside it.
fs::path OwnFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : self.parent_path();
}

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int Run(board::BoardOptions& options) {
  fs::create_directories(options.dataFolder);
  const bool sqlite = options.database.empty() || !board::IsPostgresUrl(options.database);
  if (options.database.empty())
    options.database = (fs::path(options.dataFolder) / "board.sqlite").string();
  int lockFd = -1;
  if (sqlite) {
    // One process per SQLite file: its workers share the queue through this process alone.
    const std::string lockPath = options.database + ".lock";
    lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0 || flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
      std::fprintf(stderr,
                   "zandrelle-board: another board is using %s (run one process per SQLite "
                   "file, or use PostgreSQL for several)\n",
                   options.database.c_str());
      return 1;
    }
  }
  board::BoardStore store(options.database,
                          options.work.workers + std::min(options.http.threads, 16));
  if (options.fillBenchmark > 0) {
    store.FillForBenchmark(options.fillBenchmark, Now());
    std::printf("zandrelle-board: %lld entries added\n",
                static_cast<long long>(options.fillBenchmark));
    return 0;
  }
  if (sqlite) {
    // This process alone uses the file: what shows as being verified was cut off with the last one.
    if (const int64_t back = store.RequeueAll(); back > 0) {
      std::fprintf(stderr, "zandrelle-board: %lld replays cut off last time are queued again\n",
                   static_cast<long long>(back));
    }
  }
  const fs::path own = OwnFolder();
  if (options.verify.runner.empty()) options.verify.runner = (own / "zandrelle-headless").string();
  if (options.verify.data.empty()) options.verify.data = (own / "DATA").string();
  board::Verifier verifier(options.verify);

  board::BoardHttp* httpPointer = nullptr;
  board::WorkerPool workers(store, verifier, options.work, [&] {
    if (httpPointer) httpPointer->BoardChanged();
  });
  board::BoardHttp http(store, workers, options.http);
  httpPointer = &http;
  if (!http.Bind()) {
    workers.Stop();
    return 1;
  }
  std::printf(
      "zandrelle-board: listening on http://%s:%d/ (%s, %d workers; verifying version "
      "%s replays in a sandbox with %s)\n",
      options.http.address.c_str(), http.Port(),
      sqlite ? ("SQLite " + options.database).c_str() : "PostgreSQL", options.work.workers,
      verifier.GameVersion().c_str(), verifier.Isolation().c_str());
  std::fflush(stdout);

  // SIGINT and SIGTERM end serving; the workers then give back what they hold.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (signal == SIGINT || signal == SIGTERM) {
      std::fprintf(stderr, "zandrelle-board: stopping\n");
      http.Stop();
    }
  });
  http.Serve();
  workers.Stop();
  // The stopper waits for a signal; one to itself ends it when serving ended otherwise.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  std::fprintf(stderr, "zandrelle-board: stopped\n");
  if (lockFd >= 0) close(lockFd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Blocked in every thread; the stopper thread alone takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::string error;
  auto options = board::ParseBoardOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "zandrelle-board: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(board::kBoardUsage, stdout);
    return 0;
  }
  try {
    return Run(*options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zandrelle-board: %s\n", e.what());
    return 1;
  }
}
