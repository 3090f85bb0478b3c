// A stand-in for the score board on loopback, for the tests of sending: a thread that takes one
// HTTP request at a time on 127.0.0.1 (any free port) and answers it as the test says, or stalls
// without a word, or closes the connection, keeping every request it saw.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class StandInBoard {
 public:
  struct Request {
    std::string method;  // POST, GET
    std::string path;
    std::string body;
    // Fields of a multipart/form-data body, by name.
    std::map<std::string, std::string> fields;
  };
  struct Reply {
    enum class Kind { kAnswer, kStall, kClose };
    Kind kind = Kind::kAnswer;
    int status = 200;
    std::string body;
    std::string headers;  // extra header lines, each ending in \r\n
    int delayMillis = 0;  // before the answer
  };
  using Handler = std::function<Reply(const Request&)>;

  explicit StandInBoard(Handler handler);
  ~StandInBoard();
  StandInBoard(const StandInBoard&) = delete;
  StandInBoard& operator=(const StandInBoard&) = delete;

  // http://127.0.0.1:PORT
  std::string Url() const;
  std::vector<Request> Requests() const;
  // Connections accepted so far.
  int Connections() const { return connections_.load(); }

  static Reply Json(int status, std::string body, std::string headers = {});
  static Reply Stall() { return Kind(Reply::Kind::kStall); }
  static Reply Close() { return Kind(Reply::Kind::kClose); }

 private:
  static Reply Kind(Reply::Kind kind) {
    Reply reply;
    reply.kind = kind;
    return reply;
  }
  void Serve();
  void Answer(int fd);

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::thread thread_;
};
