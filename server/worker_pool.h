// The verifying workers: threads that claim the oldest waiting submission, verify it and record
// the outcome, waking when this process queues one and looking again every so often for what
// other processes queued. Stopping kills the replays being played and gives their jobs back.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board_store.h"
#include "verifier.h"

namespace board {

struct WorkerConfig {
  int workers = 2;
  int64_t leaseSeconds = 360;  // a claim older than this is taken to be lost with its process
  int pollMillis = 500;        // how often an idle worker looks for work queued elsewhere
  int64_t maxAttempts = 3;     // claims of one job before it is refused as failing
};

class WorkerPool {
 public:
  // `finished` is called after each recorded outcome (the board pages' cache listens).
  WorkerPool(BoardStore& store, Verifier& verifier, WorkerConfig config,
             std::function<void()> finished);
  ~WorkerPool();
  // A submission was queued here: one idle worker looks at once.
  void Wake();
  // Stops every worker: a replay being played is killed and its job given back to the queue.
  void Stop();

 private:
  void Run(int index);
  BoardStore& store_;
  Verifier& verifier_;
  WorkerConfig config_;
  std::function<void()> finished_;
  std::string process_;  // this process's claims: host, pid and a random part
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  int pending_ = 0;  // wake-ups not yet taken
  std::vector<std::thread> threads_;
};

}  // namespace board
