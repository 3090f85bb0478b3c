// The loopback stand-in board: blocking sockets with poll() time-outs, so that the thread notices
// its end within a tenth of a second whatever a client does; every wait is bounded.
#include "support/stand_in_board.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

constexpr int kPollMillis = 100;
constexpr int kMostPolls = 300;  // a request not read whole in 30 s is dropped

// Waits in slices of 100 ms so that stop is noticed between them, up to 300 slices or 30 s for
// each call. False means time-out, stop or a poll error alike; true can also mean the peer has
// closed, which the following read shows as 0.
bool Readable(int fd, const std::atomic<bool>& stop) {
  for (int i = 0; i < kMostPolls && !stop; ++i) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, kPollMillis);
    if (ready > 0) return true;
    if (ready < 0) return false;
  }
  return false;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The fields of a multipart/form-data body with the given boundary.
std::map<std::string, std::string> FormFields(const std::string& body, const std::string& boundary) {
  std::map<std::string, std::string> fields;
  const std::string delimiter = "--" + boundary;
  size_t at = body.find(delimiter);
  while (at != std::string::npos) {
    // After the closing delimiter these two characters are the final dashes; no blank line
    // follows, so the search below ends the loop.
    const size_t headStart = at + delimiter.size() + 2;  // past \r\n
    const size_t headEnd = body.find("\r\n\r\n", headStart);
    if (headEnd == std::string::npos) break;
    const size_t next = body.find("\r\n" + delimiter, headEnd);
    if (next == std::string::npos) break;
    const std::string head = body.substr(headStart, headEnd - headStart);
    const size_t name = head.find("name=\"");
    if (name != std::string::npos) {
      const size_t end = head.find('"', name + 6);
      // The 6 is the length of name=" and the 4 that of the blank line's \r\n\r\n. A repeated
      // field name keeps its last value.
      fields[head.substr(name + 6, end - name - 6)] = body.substr(headEnd + 4, next - headEnd - 4);
    }
    // Skips only the \r\n, leaving at on the delimiter that opens the next part.
    at = next + 2;
  }
  return fields;
}

}  // namespace

StandInBoard::StandInBoard(Handler handler) : handler_(std::move(handler)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one; getsockname reads it back below.
  address.sin_port = 0;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0) {
    std::abort();
  }
  socklen_t size = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  // Started last, once the socket listens and port_ is set, as Serve uses the listener at once.
  thread_ = std::thread([this] { Serve(); });
}

StandInBoard::~StandInBoard() {
  // The order matters: the flag ends Serve's loop, join waits for it, and only then is the
  // listener closed, so the thread never polls a closed descriptor.
  stop_ = true;
  thread_.join();
  ::close(listener_);
}

std::string StandInBoard::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Returns a copy made under the lock, since the server thread may be appending.
std::vector<StandInBoard::Request> StandInBoard::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

StandInBoard::Reply StandInBoard::Json(int status, std::string body, std::string headers) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.headers = std::move(headers);
  return reply;
}

void StandInBoard::Serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, kPollMillis) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Counted before anything is read, so a connection dropped without a whole request counts here
    // but does not appear in Requests().
    connections_ += 1;
    Answer(fd);
    ::close(fd);
  }
}

void StandInBoard::Answer(int fd) {
  std::string data;
  char buffer[4096];
  size_t headerEnd = std::string::npos;
  size_t length = 0;
  Request request;
  std::string boundary;
  while (true) {
    // The request is whole once the headers, their 4-byte end and the body are in: with headerEnd
    // 120 and length 30, at 154 bytes. Without a Content-Length the body counts as empty.
    if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + length) break;
    if (!Readable(fd, stop_)) return;
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return;
    data.append(buffer, size_t(got));
    // Searches all the data so far, so an end of headers split between two reads is still found.
    // The headers are parsed once, when it first appears.
    if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
      const std::string head = data.substr(0, headerEnd);
      const size_t space = head.find(' ');
      request.method = head.substr(0, space);
      request.path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
      const std::string lower = Lower(head);
      if (const size_t at = lower.find("\r\ncontent-length:"); at != std::string::npos) {
        // Lower keeps every character's position, so an offset found in lower also holds in head;
        // 17 is the length of the text searched for.
        length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
      }
      if (const size_t at = lower.find("boundary="); at != std::string::npos) {
        // Taken from head because a boundary is case-sensitive. If it is on the last header line,
        // find gives npos and substr runs to the end.
        boundary = head.substr(at + 9, head.find("\r\n", at) - at - 9);
      }
    }
  }
  request.body = data.substr(headerEnd + 4, length);
  if (!boundary.empty()) request.fields = FormFields(request.body, boundary);
  // Runs on the server thread and outside the lock, so a handler may itself call Requests().
  const Reply reply = handler_(request);
  {
    std::lock_guard lock(mutex_);
    // Stored before any answer is sent, so a client that has its reply finds the request already
    // listed; stalled and closed ones are kept too.
    requests_.push_back(request);
  }
  if (reply.kind == Reply::Kind::kClose) return;
  if (reply.kind == Reply::Kind::kStall) {
    // Holds the connection without a word until the client gives up or the test ends.
    char ignored[256];
    while (Readable(fd, stop_) && ::read(fd, ignored, sizeof ignored) > 0) {
    }
    return;
  }
  // Sleeps in steps of 10 ms so that the destructor need not wait out a long delay.
  for (int waited = 0; waited < reply.delayMillis && !stop_; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " Whatever\r\n" +
                             "Content-Type: application/json\r\nContent-Length: " +
                             std::to_string(reply.body.size()) + "\r\nConnection: close\r\n" +
                             reply.headers + "\r\n" + reply.body;
  size_t sent = 0;
  while (sent < answer.size()) {
    // send may take only part of the answer, hence the loop. MSG_NOSIGNAL turns a vanished client
    // into an error return instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += size_t(n);
  }
}
