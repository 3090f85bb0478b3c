// The board's HTTP side (cpp-httplib): the JSON API under /api/v1 that the game sends to, the page
// at `/` with its upload form, /healthz, limits (body size, a rate per address, a full queue
// answered "busy"), and one log line per request that never holds a key.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "board_store.h"
#include "worker_pool.h"

namespace httplib {
class Server;
}

namespace board {

struct HttpConfig {
  std::string address = "127.0.0.1";
  int port = 8080;
  int threads = 64;          // requests served at once (one per open connection)
  size_t bodyCap = 4 << 20;  // bytes of a request body
  int64_t queueCap = 1000;   // waiting submissions before "busy"
  int busyRetrySeconds = 30;
  double submitPerMinute = 6, submitBurst = 10;  // per address; 0 turns it off
  double requestsPerSecond = 50, requestBurst = 200;
  bool trustProxy = false;  // the address is the last of X-Forwarded-For (behind a proxy)
  int cacheMillis = 1000;   // a board page is made at most this often
};

class BoardHttp {
 public:
  BoardHttp(BoardStore& store, WorkerPool& workers, HttpConfig config);
  ~BoardHttp();
  // Binds the address; false (with the reason on standard error) when it cannot.
  bool Bind();
  int Port() const { return port_; }
  // Serves until Stop().
  void Serve();
  void Stop();
  // A verification finished here: the board pages are made anew.
  void BoardChanged() { ++generation_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<httplib::Server> server_;
  HttpConfig config_;
  int port_ = 0;
  int listening_ = -1;  // the socket the server listens on, once bound
  std::atomic<uint64_t> generation_{0};
};

}  // namespace board
