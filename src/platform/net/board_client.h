// Sending replays to a score board: the board's HTTP API (POST /api/v1/submissions, then
// GET /api/v1/submissions/<id> until the board has verified or refused it) spoken by libcurl in a
// thread of its own, so a frame never waits for the network: the game hands a replay over and
// reads its status as it stands, once a frame if it likes. Slow, silent or garbled boards only
// change that status. Also the player's key for the board, made once at random and kept in a file
// of its own that nothing ever shows or logs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace platform {

using ::BoardStatus;

struct BoardTimeouts {
  std::chrono::milliseconds connect{5000};    // to reach the board
  std::chrono::milliseconds request{20000};   // the whole of one request and its answer
  std::chrono::milliseconds pollEvery{1000};  // between two questions on a queued replay
  std::chrono::milliseconds pollFor{180000};  // then it is left as the board last said
};

class BoardClient {
 public:
  // boardUrl: the board's address, http:// or https:// (a trailing / is allowed).
  explicit BoardClient(std::string boardUrl, BoardTimeouts timeouts = {});
  // Gives up any transfer in progress (at once, not after its time-out) and ends the thread.
  ~BoardClient();
  BoardClient(const BoardClient&) = delete;
  BoardClient& operator=(const BoardClient&) = delete;

  // Hands the replay's bytes over to be sent with the name (1 to 8 characters) and the player's
  // key; returns the ticket its status is asked by. Returns at once.
  int Send(std::vector<uint8_t> replay, std::string name, std::string key);
  // A ticket for something that was never sent (no key, say), with that status.
  int Record(BoardStatus status);
  // The status as it stands now; never waits for the network.
  BoardStatus Status(int ticket) const;

 private:
  struct Job {
    int ticket = 0;
    std::vector<uint8_t> replay;
    std::string name;
    std::string key;
  };
  void Run();
  void Submit(Job& job);
  void Follow(int ticket, const std::string& id);
  void SetStatus(int ticket, BoardStatus status);
  bool Stopping() const;

  const std::string url_;  // without a trailing /
  const BoardTimeouts timeouts_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::map<int, BoardStatus> statuses_;
  int nextTicket_ = 1;
  bool stop_ = false;                   // under the lock, for the thread's waits
  std::atomic<bool> stopping_{false};  // the same, for a transfer's progress checks
  std::thread thread_;
};

// The player's key (64 hex digits) from the file at `path`, made at random (getrandom) and written
// there through the safe writer, readable by the player alone, when the file does not exist or is
// empty. Nothing, with a reason in error, when it cannot be read or made; a file that holds
// anything else is never replaced. The key itself appears in no error.
std::optional<std::string> LoadOrMakeBoardKey(const std::string& path, std::string& error);

}  // namespace platform
