// Verification by re-simulation: the game's headless runner plays the replay in a child process
// that can do little harm whatever the file holds. The child runs in a folder of its own holding
// only DATA and the replay (in the system's temporary folder, which every user may pass through),
// with limits on processor time, memory, file size and open files, in a network namespace of its
// own (no network) where the kernel allows one, and as `nobody` when the board runs as root. The
// board keeps its own copy of the runner and DATA for this, so the child needs to read nothing of
// the board's or the build's folders.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "board_store.h"
#include "replay_check.h"

namespace board {

struct VerifierConfig {
  std::string runner;        // the zandrelle-headless binary
  std::string data;          // the DATA folder it plays with
  std::string workRoot;      // where the sandbox folder is made; empty: the temporary folder
  double cpuSeconds = 120;   // processor time for one replay (SIGXCPU past it)
  double wallSeconds = 300;  // then the child is killed whatever it does
  uint64_t memoryBytes = 2ull << 30;  // address space
  ReplayLimits limits;                // gameVersion is filled in from the runner
};

// How the last child ran, for the log and the benchmark.
struct ChildRun {
  int exitStatus = -1;  // -1 when it died of a signal
  int signal = 0;
  double cpuSeconds = 0;  // user + system of the child
  bool timedOut = false;  // the wall-clock limit killed it
  bool stopped = false;   // the board is stopping: killed, nothing decided
  std::string verdictJson, stderrText;
};

class Verifier {
 public:
  // Copies the runner and DATA into a sandbox folder and asks the runner its version.
  explicit Verifier(VerifierConfig config);
  ~Verifier();
  const std::string& GameVersion() const { return config_.limits.gameVersion; }
  // How the child is kept off the network, for the start-up line.
  const std::string& Isolation() const { return isolation_; }

  // Verifies one replay. `interrupted` is set (and the outcome means nothing) when `stop` was
  // raised while the child played.
  Outcome Verify(const Blob& replay, const std::atomic<bool>& stop, bool& interrupted,
                 ChildRun* run = nullptr);
  // Plays a replay in the sandbox without the checks of the header (the benchmark's own replays).
  ChildRun Play(const Blob& replay, const std::atomic<bool>& stop);

 private:
  // Fills the sandbox, finds the isolation the kernel grants and asks the runner's version.
  void Prepare();
  void GiveToNobody(const std::filesystem::path& path) const;
  ChildRun RunChild(const std::string& folder, const std::atomic<bool>& stop, bool versionOnly);
  VerifierConfig config_;
  std::string sandbox_;  // holds bin/zandrelle-headless, DATA and one folder per job
  std::string isolation_;
  int netFlags_ = 0;  // unshare() flags that worked in a probe
  bool dropToNobody_ = false;
  uint32_t nobodyUid_ = 65534, nobodyGid_ = 65534;
  std::atomic<uint64_t> jobs_{0};
};

}  // namespace board
