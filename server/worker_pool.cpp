/*
 * Runs a set of threads that each loop through claiming a job from the store, deciding its outcome
 * and recording it. The store is the real queue; the wake-up count only shortens the idle wait, so
 * a missed wake-up costs at most one poll interval. The stop flag is shared with the verifier, so
 * raising it ends both the loops and a replay in progress.
 */
#include "worker_pool.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>

#include "digest.h"

namespace board {
namespace {

// Wall-clock seconds, so that lease times written by different processes can be compared.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

WorkerPool::WorkerPool(BoardStore& store, Verifier& verifier, WorkerConfig config,
                       std::function<void()> finished)
    : store_(store), verifier_(verifier), config_(config), finished_(std::move(finished)) {
  char host[256] = {};
  // The last byte stays zero, so a truncated name is still terminated.
  gethostname(host, sizeof host - 1);
  process_ = std::string(host) + ":" + std::to_string(getpid()) + ":" + RandomHex(4);
  // Started last, since Run reads process_ at once.
  for (int i = 0; i < config_.workers; ++i) threads_.emplace_back([this, i] { Run(i); });
}

WorkerPool::~WorkerPool() { Stop(); }

void WorkerPool::Wake() {
  std::lock_guard lock(mutex_);
  ++pending_;
  wake_.notify_one();
}

void WorkerPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, or a worker between testing the condition and sleeping would miss the
    // notification.
    stop_ = true;
    wake_.notify_all();
  }
  for (auto& thread : threads_) {
    // Lets the destructor call Stop again after an explicit one.
    if (thread.joinable()) thread.join();
  }
}

void WorkerPool::Run(int index) {
  const std::string claim = process_ + ":" + std::to_string(index);
  while (!stop_) {
    std::optional<Job> job;
    // A failed claim leaves the job empty, so the idle wait below also spaces out retries.
    try {
      job = store_.Claim(claim, Now(), config_.leaseSeconds);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "zandrelle-board: worker %d: cannot claim work: %s\n", index,
                   error.what());
    }
    if (!job) {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, std::chrono::milliseconds(config_.pollMillis),
                     [&] { return stop_ || pending_ > 0; });
      if (pending_ > 0) --pending_;
      continue;
    }
    try {
      Outcome outcome;
      bool interrupted = false;
      if (job->duplicate) {
        outcome.reason = "duplicate";
        // With the default limit of 3, a job whose count reads 4 is refused unplayed.
        outcome.message = "the same replay was submitted before";
      } else if (job->attempts > config_.maxAttempts) {
        outcome.reason = "failed";
        outcome.message = "verification was cut off " + std::to_string(config_.maxAttempts) +
                          " times; the board gave up on it";
      } else {
        outcome = verifier_.Verify(job->replay, stop_, interrupted);
      }
      if (interrupted) {
        store_.Requeue(*job);
        continue;
      }
      if (!store_.Finish(*job, outcome, Now())) {
        std::fprintf(stderr, "zandrelle-board: %s was claimed again after its lease ran out\n",
                     job->id.c_str());
      } else if (outcome.verified) {
        std::fprintf(stderr, "zandrelle-board: %s verified: score %lld, level %lld, %lld frames\n",
                     job->id.c_str(), static_cast<long long>(outcome.score),
                     static_cast<long long>(outcome.level), static_cast<long long>(outcome.frames));
      } else {
        std::fprintf(stderr, "zandrelle-board: %s refused: %s\n", job->id.c_str(),
                     outcome.reason.c_str());
      }
      if (finished_) finished_();
    } catch (const std::exception& error) {
      // The job stays claimed: its lease runs out and a worker tries again.
      std::fprintf(stderr, "zandrelle-board: worker %d: %s: %s\n", index, job->id.c_str(),
                   error.what());
      // Keeps a lasting store error from spinning the loop; Stop may wait this second out.
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  }
}

}  // namespace board
