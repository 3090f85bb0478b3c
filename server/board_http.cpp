/*
 * Answers the board's HTTP requests from a store of submissions and hands new replays to a pool of
 * workers. The BoardHttp constructor wires everything: each request first passes the per-address
 * limit in the pre-routing handler, then one of the routes in Impl. The API and the form both go
 * through Submit(), which checks the fields, hashes the key, queues the replay and wakes a worker;
 * the client then asks for the result by id. Board pages, JSON or HTML, come through CachedPage(),
 * which compares each kept page with the generation counter that BoardChanged() raises. Bind()
 * must succeed before Serve() is called.
 */
#include "board_http.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "board_page.h"
#include "digest.h"
#include "rate_limiter.h"

namespace board {
namespace {

using nlohmann::json;
// Param() clamps a client's per_page to the larger value, which bounds how many entries one
// request can ask of the store.
constexpr int64_t kPerPageDefault = 50, kPerPageMost = 200;
constexpr size_t kNameMost = 8;
constexpr int kListenQueue = 1024;  // connections waiting to be accepted

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The characters of the game's name entry: letters, digits, a space and its signs.
bool NameCharacter(char32_t c) {
  // Compared as code points, so CheckName() has to decode the UTF-8 first. The signs outside ASCII
  // all lie between U+2022 and U+266A, which take three bytes each.
  static const std::u32string kSigns =
      U".- !?&#$%*+/:;<=>@()[]'\",_^~|\\{}\u2605\u2665\u266A\u2666\u2660\u2663\u263A\u2022";
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         kSigns.find(c) != std::u32string::npos;
}

// A name as the board keeps it (trailing blanks dropped), or nothing when it is not one the name
// entry can spell.
std::optional<std::string> CheckName(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // Counts characters, not bytes: eight stars are 24 bytes and still fit the limit of eight.
  size_t count = 0;
  for (size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    // The lead byte gives the length: 0xE2 >> 4 is 14, so three bytes. A stray continuation byte
    // or the lead of a four-byte sequence gives 0 and refuses the name, as does a sequence cut off
    // by the end of the string.
    const size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 0;
    if (length == 0 || i + length > name.size()) return std::nullopt;
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : (b & 0x0F);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      if ((next >> 6) != 2) return std::nullopt;
      // Each continuation byte adds six bits. For E2 98 85, c starts as 0x02, becomes 0x98, then
      // 0x2605, the star in kSigns.
      c = (c << 6) | (next & 0x3F);
    }
    if (!NameCharacter(c)) return std::nullopt;
    i += length;
    ++count;
  }
  // A name that was empty or all blanks ends here with a count of 0. That test has to stay first,
  // since front() on an empty string is undefined.
  if (count == 0 || count > kNameMost || name.front() == ' ') return std::nullopt;
  return name;
}

// Accepts 64 hexadecimal digits and lowers them in place, so that a key typed in capitals gives
// the same hash in Submit() as the same key in small letters.
bool CheckKey(std::string& key) {
  if (key.size() != 64) return false;
  for (char& c : key) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void SendJson(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

// A positive retryAfter goes out twice, in the body and as the Retry-After header; 0 leaves out
// both.
void SendError(httplib::Response& res, int status, const std::string& code,
               const std::string& message, int retryAfter = 0) {
  json body = {{"error", code}, {"message", message}};
  if (retryAfter > 0) {
    body["retryAfter"] = retryAfter;
    res.set_header("Retry-After", std::to_string(retryAfter));
  }
  SendJson(res, status, body);
}

// Values the submission does not have yet are left out of the object instead of being sent as
// null, and a reason is given only for the state "refused".
json SubmissionJson(const SubmissionView& s) {
  json body = {{"id", s.id}, {"state", s.state}};
  if (s.state == "refused") body["reason"] = s.reason;
  if (!s.message.empty()) body["message"] = s.message;
  if (s.score) body["score"] = *s.score;
  if (s.level) body["level"] = *s.level;
  if (s.frames) body["frames"] = *s.frames;
  if (s.place) body["place"] = *s.place;
  return body;
}

// Reads a positive number from the query and never fails: missing, malformed or zero gives the
// fallback, too large gives the most. With per_page, 0 becomes 50 and 500 becomes 200. The limit
// of nine digits keeps stoll from throwing on overflow, so a number of ten digits gets the
// fallback, not the most.
int64_t Param(const httplib::Request& req, const char* name, int64_t fallback, int64_t most) {
  if (!req.has_param(name)) return fallback;
  const std::string text = req.get_param_value(name);
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return fallback;
  }
  const int64_t value = std::stoll(text);
  return value < 1 ? fallback : std::min(value, most);
}

}  // namespace

struct BoardHttp::Impl {
  BoardStore& store;
  WorkerPool& workers;
  HttpConfig config;
  // Refers to BoardHttp's own counter, so a BoardChanged() call from another thread is seen by the
  // next CachedPage().
  std::atomic<uint64_t>& generation;
  // Both limiters take their rate per second: the default of 6 submissions a minute is passed as
  // 0.1. A submission counts against both of them.
  RateLimiter submits, requests;
  std::string policy;  // Content-Security-Policy of the pages
  // Board pages made lately: each kept until the board changes here or it is cacheMillis old. One
  // request makes a page at a time: when a page grew old (the board may have changed in another
  // process) the others get the old one meanwhile; when there is none yet, or the board changed
  // here, they wait for it. Many clients asking at once never make it all at once.
  struct Cached {
    std::string body;
    uint64_t generation = kNoGeneration;
    std::chrono::steady_clock::time_point made;
    bool making = false;
  };
  static constexpr uint64_t kNoGeneration = ~uint64_t{0};  // a page being made for the first time
  std::mutex cacheMutex;
  std::condition_variable pageMade;
  std::map<std::string, Cached> cache;

  Impl(BoardStore& store, WorkerPool& workers, const HttpConfig& config,
       std::atomic<uint64_t>& generation)
      : store(store),
        workers(workers),
        config(config),
        generation(generation),
        submits(config.submitPerMinute / 60, config.submitBurst),
        requests(config.requestsPerSecond, config.requestBurst),
        policy("default-src 'none'; style-src 'unsafe-inline'; script-src " + PageScriptHash() +
               "; img-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'") {}

  // The address the limits and the log go by. Proxies append to X-Forwarded-For, so only its last
  // entry comes from the nearest proxy; what stands before it may be whatever the client sent.
  // From "a, b" this gives "b". Without a usable entry it is the peer of the connection.
  std::string Address(const httplib::Request& req) const {
    if (config.trustProxy && req.has_header("X-Forwarded-For")) {
      std::string chain = req.get_header_value("X-Forwarded-For");
      const size_t comma = chain.rfind(',');
      std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
      while (!last.empty() && last.front() == ' ') last.erase(0, 1);
      if (!last.empty()) return last;
    }
    return req.remote_addr;
  }

  template <typename Make>
  std::string CachedPage(const std::string& key, Make&& make) {
    // Time and generation are both read before the page is made. If the board changes during
    // make(), the page is stored under the older generation and the next request makes it anew;
    // reading them afterwards would pass off old content as current.
    const auto now = std::chrono::steady_clock::now();
    const uint64_t current = generation.load();
    {
      std::unique_lock lock(cacheMutex);
      while (true) {
        // Looked up again on every turn: wait() releases the mutex, and the clear() below may have
        // removed the entry meanwhile, so a reference kept across the wait could dangle. A key not
        // seen before gets an empty entry whose generation matches no real one.
        Cached& cached = cache[key];
        const bool young = now - cached.made < std::chrono::milliseconds(config.cacheMillis);
        // With the default second of cacheMillis, a page 400 ms old is returned at once. One 1500
        // ms old is returned only while another request is remaking it; otherwise this request
        // leaves the loop as its maker. A page of another generation is never returned.
        if (cached.generation == current && (young || cached.making)) return cached.body;
        if (!cached.making) {
          cached.making = true;
          break;
        }
        pageMade.wait(lock);
      }
    }
    // Ends this request's turn as maker, whether it worked or not. With kNoGeneration only the
    // making flag is dropped and an older body stays in place.
    const auto made = [&](std::string body, uint64_t generation) {
      {
        std::lock_guard lock(cacheMutex);
        // Clients choose the page numbers, so the keys would otherwise pile up. Dropping
        // everything costs no more than making the pages again.
        if (cache.size() > 1000) cache.clear();
        Cached& cached = cache[key];
        cached.making = false;
        if (generation != kNoGeneration) cached = {std::move(body), generation, now, false};
      }
      // One condition variable serves all keys, so every waiter has to wake and test its own entry
      // again; waking just one could pick a request for another page.
      pageMade.notify_all();
    };
    std::string body;
    try {
      // Runs without the mutex, so a slow query does not hold up requests for other pages.
      body = make();
    } catch (...) {
      // Without this, making would stay true after an exception and the requests waiting for the
      // page would sleep on. Now they wake, and one of them tries in its turn.
      made({}, kNoGeneration);
      throw;
    }
    made(body, current);
    return body;
  }

  void Page(httplib::Response& res, int status, std::string html) {
    res.status = status;
    // The policy lets only the script matching PageScriptHash() run, so a page script that changes
    // without its hash stops working in browsers.
    res.set_header("Content-Security-Policy", policy);
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_content(std::move(html), "text/html; charset=utf-8");
  }

  // A submission from the API or the form: its id, or the status and error to answer.
  struct Submitted {
    std::string id;
    // Doubles as the mark of success: both callers treat anything but 202 as an error.
    int status = 202;
    std::string code, message;
    int retryAfter = 0;
  };
  Submitted Submit(const httplib::Request& req) {
    Submitted out;
    const auto fail = [&](int status, std::string code, std::string message, int retryAfter = 0) {
      out.status = status;
      out.code = std::move(code);
      out.message = std::move(message);
      out.retryAfter = retryAfter;
      return out;
    };
    // Taken before the fields are looked at, so malformed attempts use up the allowance too.
    if (const int wait = submits.Take(Address(req)); wait > 0) {
      return fail(429, "rate_limited", "too many submissions from this address; try again later",
                  wait);
    }
    // The HTTP library keeps every part of a multipart form among its files, which is why the
    // plain fields name and key are asked for with has_file().
    if (!req.is_multipart_form_data() || !req.has_file("replay") || !req.has_file("name") ||
        !req.has_file("key")) {
      return fail(400, "bad_request", "send multipart/form-data with replay, name and key");
    }
    const std::string& replay = req.get_file_value("replay").content;
    std::string key = req.get_file_value("key").content;
    const auto name = CheckName(req.get_file_value("name").content);
    if (replay.empty()) return fail(400, "bad_request", "the replay is empty");
    if (!name) {
      return fail(400, "bad_request",
                  "the name must be 1 to 8 characters the game's name entry can spell");
    }
    if (!CheckKey(key)) return fail(400, "bad_request", "the key must be 64 hexadecimal digits");
    NewSubmission s;
    s.name = *name;
    // Only this salted hash goes into the submission, not the key. CheckKey() must have run
    // before, as the hash depends on the case of the digits.
    s.keyHash = Sha256Hex(store.KeySalt() + ":" + key);
    s.replay.assign(replay.begin(), replay.end());
    s.digest = Sha256Hex(s.replay);
    s.now = Now();
    // No id means the store did not take the submission; the client is told to come back after
    // busyRetrySeconds.
    const auto id = store.Enqueue(s, config.queueCap);
    if (!id) {
      return fail(503, "busy", "the board has too many replays waiting; try again later",
                  config.busyRetrySeconds);
    }
    // Comes after Enqueue(), so that a woken worker finds the submission already waiting.
    workers.Wake();
    out.id = *id;
    return out;
  }

  void Routes(httplib::Server& server) {
    server.Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("ok", "text/plain");
    });
    server.Post("/api/v1/submissions", [this](const httplib::Request& req, httplib::Response& res) {
      const Submitted s = Submit(req);
      if (s.status != 202) return SendError(res, s.status, s.code, s.message, s.retryAfter);
      res.set_header("Location", "/api/v1/submissions/" + s.id);
      SendJson(res, 202, {{"id", s.id}, {"state", "queued"}});
    });
    server.Post("/submit", [this](const httplib::Request& req, httplib::Response& res) {
      const Submitted s = Submit(req);
      if (s.status != 202) {
        if (s.retryAfter > 0) res.set_header("Retry-After", std::to_string(s.retryAfter));
        return Page(res, s.status, ErrorHtml(s.status, s.message));
      }
      // 303 makes the browser fetch the result page with GET, so reloading it does not send the
      // replay again.
      res.set_redirect("/submissions/" + s.id, 303);
    });
    // The pattern admits only 1 to 32 small hexadecimal digits as an id; anything else matches no
    // route and ends in the error handler as a 404.
    server.Get(R"(/api/v1/submissions/([0-9a-f]{1,32}))",
               [this](const httplib::Request& req, httplib::Response& res) {
                 const auto s = store.Find(req.matches[1]);
                 if (!s) return SendError(res, 404, "not_found", "no submission has this id");
                 SendJson(res, 200, SubmissionJson(*s));
               });
    server.Get(R"(/submissions/([0-9a-f]{1,32}))",
               [this](const httplib::Request& req, httplib::Response& res) {
                 const auto s = store.Find(req.matches[1]);
                 if (!s) return Page(res, 404, ErrorHtml(404, "no submission has this id"));
                 Page(res, 200, SubmissionHtml(*s));
               });
    server.Get("/api/v1/board", [this](const httplib::Request& req, httplib::Response& res) {
      const int64_t page = Param(req, "page", 1, 1000000);
      const int64_t perPage = Param(req, "per_page", kPerPageDefault, kPerPageMost);
      // Built from the values after clamping, so per_page=500 and per_page=200 share one entry.
      // The prefix keeps JSON apart from the HTML pages in the same map.
      const std::string key = "json:" + std::to_string(page) + ":" + std::to_string(perPage);
      res.set_content(CachedPage(key,
                                 [&] {
                                   const BoardPage board = store.Board(page, perPage);
                                   json entries = json::array();
                                   for (const auto& e : board.entries) {
                                     entries.push_back({{"place", e.place},
                                                        {"name", e.name},
                                                        {"score", e.score},
                                                        {"level", e.level},
                                                        {"frames", e.frames},
                                                        {"date", IsoDate(e.date)},
                                                        {"id", e.id}});
                                   }
                                   return json{{"page", page},
                                               {"perPage", perPage},
                                               {"total", board.total},
                                               {"entries", entries}}
                                       .dump();
                                 }),
                      "application/json");
    });
    server.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
      const int64_t page = Param(req, "page", 1, 1000000);
      Page(res, 200, CachedPage("html:" + std::to_string(page), [&] {
             return BoardHtml(store.Board(page, kPerPageDefault), page, kPerPageDefault);
           }));
    });
    server.Get(R"(/api/v1/replays/([0-9a-f]{1,32})\.zrp)",
               [this](const httplib::Request& req, httplib::Response& res) {
                 const auto replay = store.VerifiedReplay(req.matches[1]);
                 if (!replay)
                   return SendError(res, 404, "not_found", "no verified replay has this id");
                 // The id can stand inside the quoted file name as it is, because the route's
                 // pattern allows nothing but hexadecimal digits.
                 res.set_header("Content-Disposition", "attachment; filename=\"zandrelle-" +
                                                           std::string(req.matches[1]) + ".zrp\"");
                 res.set_content(std::string(replay->begin(), replay->end()),
                                 "application/x-zandrelle-replay");
               });
  }
};

BoardHttp::BoardHttp(BoardStore& store, WorkerPool& workers, HttpConfig config)
    : server_(std::make_unique<httplib::Server>()), config_(std::move(config)) {
  // Made in the body, not in the initializer list: impl_ is declared before config_, so there it
  // would be built from a config_ not yet constructed.
  impl_ = std::make_unique<Impl>(store, workers, config_, generation_);
  httplib::Server& server = *server_;
  const int threads = config_.threads;
  server.new_task_queue = [threads] {
    return new httplib::ThreadPool(static_cast<size_t>(threads));
  };
  server.set_payload_max_length(config_.bodyCap);
  // Setting a callback replaces the library's own socket options, so they are applied here by
  // hand. The callback is also where the descriptor becomes known that Bind() needs for its second
  // listen().
  server.set_socket_options([this](socket_t sock) {
    httplib::default_socket_options(sock);
    listening_ = sock;
  });
  // A page goes out in several writes: without this, the last one waits for the client's delayed
  // acknowledgement of the first (40 ms on Linux).
  server.set_tcp_nodelay(true);
  // An open connection occupies one of the pool's threads, so a client that stalls for 10 seconds,
  // or idles for 5 between requests, has to give it back.
  server.set_read_timeout(10, 0);
  server.set_write_timeout(10, 0);
  server.set_keep_alive_timeout(5);
  // A client asking page after page keeps its connection instead of opening one every few requests.
  server.set_keep_alive_max_count(100);
  // Runs ahead of the routes, so requests for unknown paths and /healthz count as well. Handled
  // ends the request with the 429 already written.
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (const int wait = impl_->requests.Take(impl_->Address(req)); wait > 0) {
      SendError(res, 429, "rate_limited", "too many requests from this address", wait);
      return httplib::Server::HandlerResponse::Handled;
    }
    res.set_header("X-Content-Type-Options", "nosniff");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // The library calls this for error statuses set by the routes too; their JSON or HTML is
    // already in the body and must not be replaced.
    if (!res.body.empty()) return;
    if (res.status == 413) {
      SendError(res, 413, "too_large", "the request is larger than this board takes");
    } else if (res.status == 404) {
      SendError(res, 404, "not_found", "nothing here");
    } else {
      SendError(res, res.status, "bad_request", "the request could not be served");
    }
  });
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        std::string what = "unknown";
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        // The exception's text goes to standard error only; the client gets a general message.
        std::fprintf(stderr, "zandrelle-board: request failed: %s\n", what.c_str());
        SendError(res, 500, "internal", "the board could not answer; try again later");
      });
  // One line per request: when, who, what, how it ended. The path only: a key travels in a
  // request's body and is never written anywhere.
  server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    std::string path = req.path.substr(0, 200);
    for (char& c : path) {
      if (static_cast<unsigned char>(c) < 0x21 || c == 0x7F) c = '?';  // one line, whatever came
    }
    const std::string when = IsoDate(Now());
    std::fprintf(stderr, "%s %s %s %s %d %zu\n", when.c_str(), impl_->Address(req).c_str(),
                 req.method.c_str(), path.c_str(), res.status, res.body.size());
  });
  impl_->Routes(server);
}

// Defined here because the header only declares Impl and httplib::Server, and unique_ptr needs the
// complete types to delete them.
BoardHttp::~BoardHttp() = default;

bool BoardHttp::Bind() {
  // Port 0 lets the system choose a free port, which Port() then reports. Both branches leave -1
  // on failure, so one test covers them.
  if (config_.port == 0) {
    port_ = server_->bind_to_any_port(config_.address.c_str());
  } else {
    port_ = server_->bind_to_port(config_.address.c_str(), config_.port) ? config_.port : -1;
  }
  if (port_ <= 0) {
    std::fprintf(stderr, "zandrelle-board: cannot listen on %s:%d\n", config_.address.c_str(),
                 config_.port);
    return false;
  }
  // The HTTP library listens with a queue of 5 connections not yet accepted: a crowd of clients
  // arriving at once would see most of theirs dropped and retried a second or more later. Listening
  // again on the same socket deepens the queue (the kernel caps it at net.core.somaxconn).
  if (listening_ >= 0) ::listen(listening_, kListenQueue);
  return true;
}

// Blocks the calling thread, so Stop() has to come from another one.
void BoardHttp::Serve() { server_->listen_after_bind(); }

void BoardHttp::Stop() { server_->stop(); }

}  // namespace board
