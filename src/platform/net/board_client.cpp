// The score board's client: one worker thread takes the replays handed over in turn, posts each as
// a form (replay, name, key) and then asks after it every so often until the board says verified
// or refused. Every request has a connection and a total time-out, is cut at once when the client
// is destroyed, and reads at most a small answer; TLS is verified for https and nothing but http
// and https is spoken, nor any redirect followed. The key is only ever put in the form.
#include "platform/net/board_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <memory>
#include <sstream>
#include <utility>

#include "platform/files/file_bytes.h"
#include "platform/files/file_writer.h"

namespace platform {

namespace {

constexpr size_t kLargestAnswer = 64 * 1024;  // bytes of a board's answer read at most
// Ids pass through the same cut, so this must stay above kLargestIdChars: an overlong id is then
// refused by IsSubmissionId instead of being shortened into one that looks valid.
constexpr size_t kMessageChars = 160;  // of a board's message kept for the screen
constexpr size_t kKeyBytes = 32;       // 64 hex digits
constexpr size_t kLargestIdChars = 64;

using Json = nlohmann::json;

// One deleter with an overload for each libcurl type, so CurlPtr picks the right release function
// from its type argument.
struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
template <typename T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

// One request's answer, or why there is none.
struct Answer {
  // Set for any complete HTTP answer, error statuses included; callers must look at status as
  // well.
  bool arrived = false;
  long status = 0;
  std::string body;
  int retryAfter = 0;  // the Retry-After header, in seconds
  bool tooLong = false;
  std::string failure;  // when nothing arrived
};

// libcurl hands the body over in pieces. Returning fewer bytes than given makes it abort the
// transfer, and tooLong lets Perform tell that from a network failure. A body of exactly
// kLargestAnswer bytes still fits.
size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  const size_t bytes = size * count;
  if (answer->body.size() + bytes > kLargestAnswer) {
    answer->tooLong = true;
    return 0;  // ends the transfer
  }
  answer->body.append(data, bytes);
  return bytes;
}

// Called by libcurl for one header line at a time; it must return the full size even for lines of
// no interest, or the transfer is aborted.
size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  const std::string line(data, size * count);
  constexpr std::string_view kRetryAfter = "retry-after:";
  if (line.size() > kRetryAfter.size()) {
    std::string head = line.substr(0, kRetryAfter.size());
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (head == kRetryAfter) {
      int seconds = 0;
      for (const char c : line.substr(kRetryAfter.size())) {
        // The bound is tested before a digit is added, so the value stays at or below 999999 and
        // the int cannot overflow.
        if (c >= '0' && c <= '9' && seconds < 100000) seconds = seconds * 10 + (c - '0');
      }
      answer->retryAfter = seconds;
    }
  }
  return size * count;
}

// Cuts a transfer short once the client is being destroyed.
int CheckStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A result other than 0 makes libcurl abort the transfer. The flag is atomic because the
  // destructor sets it from another thread.
  return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A board's text for the screen: printable, one line, not too long.
std::string Printable(const std::string& text) {
  std::string line;
  for (const char c : text) {
    if (line.size() >= kMessageChars) break;
    // The cast matters where char is signed: the bytes of UTF-8 letters would otherwise count as
    // below 0x20 and turn into spaces.
    line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
  }
  return line;
}

// A missing field and one of another type both give an empty string, which callers treat as not
// given.
std::string StringField(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? Printable(it->get<std::string>()) : std::string();
}

// 0 stands for absent, of another type, not positive, or a billion and more, so callers need just
// one test.
int IntField(const Json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) return 0;
  const auto value = it->get<int64_t>();
  return value > 0 && value < 1000000000 ? static_cast<int>(value) : 0;
}

// An id the board gave, used in a path: letters, digits, - and _ only.
bool IsSubmissionId(const std::string& id) {
  // The id is appended to a URL, where a slash, dot or question mark could lead the request to
  // another path.
  return !id.empty() && id.size() <= kLargestIdChars &&
         std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_';
         });
}

BoardStatus Failed(std::string message) {
  BoardStatus status;
  status.state = BoardStatus::State::kFailed;
  status.message = std::move(message);
  return status;
}

BoardStatus Unreadable(const Answer& answer) {
  return Failed("the board's answer (" + std::to_string(answer.status) + ") could not be read");
}

// The answer as a JSON object, or nothing.
std::optional<Json> JsonObject(const Answer& answer) {
  // With exceptions turned off the parser returns a discarded value for bad text; an exception
  // escaping on the worker thread would end the program.
  Json json = Json::parse(answer.body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  return json;
}

// 429 and 503: the board asks to come back later.
BoardStatus Busy(const Answer& answer) {
  BoardStatus status;
  status.state = BoardStatus::State::kBusy;
  status.retryAfter = answer.retryAfter;
  if (const auto json = JsonObject(answer)) {
    // A positive number in the body wins over the header: with 30 in the header and 60 in the body
    // the status says 60.
    if (const int seconds = IntField(*json, "retryAfter"); seconds > 0) status.retryAfter = seconds;
    status.message = StringField(*json, "message");
  }
  if (status.message.empty()) status.message = "the board is busy";
  return status;
}

// The state the board gives a submission: queued, verifying, verified (with its place) or refused
// (with its reason); nothing for anything else.
std::optional<BoardStatus> SubmissionState(const Json& json) {
  const std::string state = StringField(json, "state");
  BoardStatus status;
  if (state == "queued") {
    status.state = BoardStatus::State::kQueued;
  } else if (state == "verifying") {
    status.state = BoardStatus::State::kVerifying;
  } else if (state == "verified") {
    status.state = BoardStatus::State::kVerified;
    status.place = IntField(json, "place");
  } else if (state == "refused") {
    status.state = BoardStatus::State::kRefused;
    status.reason = StringField(json, "reason");
    status.message = StringField(json, "message");
    if (status.reason.empty()) status.reason = "refused";
  } else {
    return std::nullopt;
  }
  return status;
}

std::string Hex(const uint8_t* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// Accepts what Hex writes, 64 lower-case digits; capitals are refused.
bool IsKey(const std::string& text) {
  return text.size() == 2 * kKeyBytes &&
         std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Holds references, so the URL, time-outs and stop flag must outlive the call to Perform it is
// built for.
struct BoardRequest {
  const std::string& url;
  const BoardTimeouts& timeouts;
  const std::atomic<bool>& stopping;
  curl_mime* form = nullptr;  // a POST of this form, else a GET
};

// Runs one request on the calling thread and blocks until it ends. The callbacks run inside that
// call and fill the local answer, so no lock is needed.
Answer Perform(CURL* curl, const BoardRequest& request) {
  Answer answer;
  char error[CURL_ERROR_SIZE] = {};
  // libcurl does not copy this list, so it has to live until the transfer is over.
  CurlPtr<curl_slist> headers(curl_slist_append(nullptr, "Accept: application/json"));
  // No "Expect: 100-continue" pause before the form.
  headers.reset(curl_slist_append(headers.release(), "Expect:"));
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for its time-outs, which would not do in a program with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeouts.connect.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeouts.request.count()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Zandrelle");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer);
  // Progress reports are off by default, and without them CheckStop would not be called.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckStop);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &request.stopping);
  if (request.form != nullptr) curl_easy_setopt(curl, CURLOPT_MIMEPOST, request.form);
  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    answer.arrived = true;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  } else if (answer.tooLong) {
    answer.failure = "the board's answer is too long";
  } else {
    // The error buffer has the more exact text but can stay empty; the general text for the code
    // then stands in.
    answer.failure = error[0] != 0 ? Printable(error) : curl_easy_strerror(code);
  }
  return answer;
}

}  // namespace

// One trailing slash is dropped because the request paths begin with their own. The thread starts
// last, once curl is initialised.
BoardClient::BoardClient(std::string boardUrl, BoardTimeouts timeouts)
    : url_(boardUrl.ends_with('/') ? boardUrl.substr(0, boardUrl.size() - 1) : boardUrl),
      timeouts_(timeouts) {
  InitCurlOnce();
  thread_ = std::thread([this] { Run(); });
}

// Two flags for two kinds of waiting: stop_ changes under the mutex so that a wait on wake_ cannot
// miss it, while stopping_ is read without a lock during a transfer. Jobs still queued are
// dropped, and join returns once the worker has left its current step.
BoardClient::~BoardClient() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopping_ = true;
  wake_.notify_all();
  thread_.join();
}

// The status is entered under the same lock as the job, so the ticket is known to Status before
// the worker can touch it.
int BoardClient::Send(std::vector<uint8_t> replay, std::string name, std::string key) {
  std::lock_guard lock(mutex_);
  const int ticket = nextTicket_++;
  statuses_[ticket] = BoardStatus{};
  jobs_.push_back({ticket, std::move(replay), std::move(name), std::move(key)});
  wake_.notify_all();
  return ticket;
}

// Gives a ticket to an outcome that needs no request, so that the caller can ask for it like any
// other.
int BoardClient::Record(BoardStatus status) {
  std::lock_guard lock(mutex_);
  const int ticket = nextTicket_++;
  statuses_[ticket] = std::move(status);
  return ticket;
}

BoardStatus BoardClient::Status(int ticket) const {
  std::lock_guard lock(mutex_);
  const auto it = statuses_.find(ticket);
  return it != statuses_.end() ? it->second : Failed("nothing was sent");
}

void BoardClient::SetStatus(int ticket, BoardStatus status) {
  std::lock_guard lock(mutex_);
  statuses_[ticket] = std::move(status);
}

bool BoardClient::Stopping() const { return stopping_.load(); }

void BoardClient::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      // Tested before the queue is used: on shutdown, waiting jobs are not begun.
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Called without the lock, so Send and Status stay quick during a long submission. It returns
    // after the following has ended too, so the next job waits until then.
    Submit(job);
    // The key leaves memory with the job.
    std::fill(job.key.begin(), job.key.end(), '\0');
  }
}

void BoardClient::Submit(Job& job) {
  CurlPtr<CURL> curl(curl_easy_init());
  if (!curl) return SetStatus(job.ticket, Failed("the network library could not start"));
  CurlPtr<curl_mime> form(curl_mime_init(curl.get()));
  curl_mimepart* part = curl_mime_addpart(form.get());
  curl_mime_name(part, "replay");
  // Sizes are passed explicitly because a replay is binary and may contain zero bytes.
  curl_mime_data(part, reinterpret_cast<const char*>(job.replay.data()), job.replay.size());
  curl_mime_filename(part, "replay.zrp");
  curl_mime_type(part, "application/x-zandrelle-replay");
  part = curl_mime_addpart(form.get());
  curl_mime_name(part, "name");
  curl_mime_data(part, job.name.data(), job.name.size());
  part = curl_mime_addpart(form.get());
  curl_mime_name(part, "key");
  curl_mime_data(part, job.key.data(), job.key.size());

  const std::string url = url_ + "/api/v1/submissions";
  const Answer answer = Perform(curl.get(), {url, timeouts_, stopping_, form.get()});
  // Comes before the test for an answer, since a transfer cut by the destructor would otherwise be
  // reported as a network failure.
  if (Stopping()) return;
  if (!answer.arrived) return SetStatus(job.ticket, Failed(answer.failure));
  // Must come before the general 4xx case, which would turn 429 into a refusal. The job ends here
  // as busy; unlike Follow, this does not try again.
  if (answer.status == 429 || answer.status == 503) return SetStatus(job.ticket, Busy(answer));
  const auto json = JsonObject(answer);
  if (answer.status == 202) {
    const std::string id = json ? StringField(*json, "id") : std::string();
    if (!IsSubmissionId(id)) return SetStatus(job.ticket, Unreadable(answer));
    BoardStatus queued;
    queued.state = BoardStatus::State::kQueued;
    SetStatus(job.ticket, queued);
    return Follow(job.ticket, id);
  }
  // Other 4xx answers count as the board's refusal, with or without a JSON body; a bare 413 still
  // gets a reason of its own.
  if (answer.status >= 400 && answer.status < 500) {
    BoardStatus refused;
    refused.state = BoardStatus::State::kRefused;
    if (json) {
      refused.reason = StringField(*json, "error");
      refused.message = StringField(*json, "message");
    }
    if (answer.status == 413 && refused.reason.empty()) refused.reason = "too_large";
    if (refused.reason.empty()) refused.reason = "refused";
    return SetStatus(job.ticket, refused);
  }
  // What is left includes redirects, which are not followed, server errors, and success codes
  // other than 202.
  SetStatus(job.ticket, json ? Failed("the board answered " + std::to_string(answer.status))
                             : Unreadable(answer));
}

// Asks after one submission until it is decided, a request fails or the time is up. In the last
// case the status stays as last set, such as queued or verifying.
void BoardClient::Follow(int ticket, const std::string& id) {
  const auto giveUpAt = std::chrono::steady_clock::now() + timeouts_.pollFor;
  const std::string url = url_ + "/api/v1/submissions/" + id;
  auto wait = timeouts_.pollEvery;
  // The coming wait is counted in, so none begins that would end too late: with 60 seconds left
  // and a wait of 90, the loop ends at once.
  while (std::chrono::steady_clock::now() + wait < giveUpAt) {
    {
      std::unique_lock lock(mutex_);
      // True just for a stop. A new job also notifies wake_, but the predicate then sends this
      // back to waiting for the rest of the time.
      if (wake_.wait_for(lock, wait, [this] { return stop_; })) return;
    }
    // Back to the usual pace, so a Retry-After stretches a single wait.
    wait = timeouts_.pollEvery;
    CurlPtr<CURL> curl(curl_easy_init());
    if (!curl) return SetStatus(ticket, Failed("the network library could not start"));
    const Answer answer = Perform(curl.get(), {url, timeouts_, stopping_, nullptr});
    if (Stopping()) return;
    if (!answer.arrived) return SetStatus(ticket, Failed(answer.failure));
    if (answer.status == 429 || answer.status == 503) {
      if (answer.retryAfter > 0) {
        // The larger of the two is taken: the board can slow the asking down but not speed it up.
        wait = std::max(wait, std::chrono::milliseconds(int64_t(answer.retryAfter) * 1000));
      }
      continue;
    }
    if (answer.status == 404) return SetStatus(ticket, Failed("the board no longer knows it"));
    const auto json = JsonObject(answer);
    const auto status = answer.status == 200 && json ? SubmissionState(*json) : std::nullopt;
    if (!status) return SetStatus(ticket, Unreadable(answer));
    SetStatus(ticket, *status);
    if (status->state == BoardStatus::State::kVerified ||
        status->state == BoardStatus::State::kRefused) {
      return;
    }
  }
}

// A usable key is returned as it is, a missing or empty file gets a new key, and anything else
// gives an error without touching the file.
std::optional<std::string> LoadOrMakeBoardKey(const std::string& path, std::string& error) {
  if (std::FILE* file = OpenPlainFile(path.c_str())) {
    // Room for the 64 digits and a line ending of up to two characters.
    std::string text(2 * kKeyBytes + 2, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (IsKey(text)) return text;
    // An empty file falls through and gets a key. That covers an earlier run that made the file
    // below but could not write to it.
    if (!text.empty()) {
      error = path + " holds no key the board can use; it is left as it is";
      return std::nullopt;
    }
  } else if (errno != ENOENT) {
    error = path + ": " + OpenFailure(errno);
    return std::nullopt;
  }
  std::array<uint8_t, kKeyBytes> bytes{};
  size_t have = 0;
  while (have < bytes.size()) {
    // The call may be interrupted or deliver fewer bytes than asked for, so the loop goes on until
    // all 32 are there.
    const ssize_t got = ::getrandom(bytes.data() + have, bytes.size() - have, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = std::string("no random bytes for a key: ") + std::strerror(errno);
      return std::nullopt;
    }
    have += static_cast<size_t>(got);
  }
  std::string key = Hex(bytes.data(), bytes.size());
  bytes.fill(0);
  // Made first, empty and for the player alone: the safe writer keeps a file's permissions.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // A failed open is passed over because O_EXCL also fails when an empty file is already there;
  // the result of the write below decides.
  if (fd >= 0) ::close(fd);
  const WriteResult written = WriteFileSafely(path, key + "\n");
  if (!written) {
    error = path + ": the key could not be kept: " + written.reason;
    return std::nullopt;
  }
  return key;
}

}  // namespace platform

// ---- The game's sending (platform.h) -----------------------------------------------------------

namespace {

constexpr const char* kBoardKeyFile = "board.key";  // beside save.dat

// Made at the first send to a board (the settings name one board for the whole run); ends with
// the program, giving up what is still on its way.
struct Sending {
  std::string url;
  std::unique_ptr<platform::BoardClient> client;
};
// Built at first use and destroyed at program exit, where the client's destructor stops and joins
// its worker. Access is not locked, so SendToBoard and BoardSendStatus belong on one thread.
Sending& Current() {
  static Sending sending;
  return sending;
}

}  // namespace

// Returns 0 when no board is set, which BoardSendStatus reports as such; otherwise a ticket, even
// when nothing could be sent.
int SendToBoard(std::vector<uint8_t> replay, std::string name) {
  const std::string url = BoardUrl();
  if (url.empty()) return 0;
  Sending& sending = Current();
  if (!sending.client || sending.url != url) {
    // Destroying the old client first waits for its worker to end, and its tickets go with it.
    sending.client.reset();
    sending.client = std::make_unique<platform::BoardClient>(url);
    sending.url = url;
  }
  auto& client = sending.client;
  std::string error;
  // An empty replay skips the key, so a send that cannot happen does not create a key file.
  auto key = replay.empty() ? std::nullopt : platform::LoadOrMakeBoardKey(kBoardKeyFile, error);
  if (!key) {
    BoardStatus failed;
    failed.state = BoardStatus::State::kFailed;
    failed.message = replay.empty() ? "the replay file cannot be read" : error;
    return client->Record(failed);
  }
  return client->Send(std::move(replay), std::move(name), std::move(*key));
}

BoardStatus BoardSendStatus(int ticket) {
  const auto& client = Current().client;
  // There is no client before the first send, so this must be tested before it is used.
  if (!client || ticket == 0) {
    BoardStatus none;
    none.state = BoardStatus::State::kFailed;
    none.message = "no score board is set (board_url in zandrelle.ini)";
    return none;
  }
  return client->Status(ticket);
}
