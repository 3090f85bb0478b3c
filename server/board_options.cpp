/*
 * Turns the command line into one BoardOptions in a single pass from left to right. Two small
 * helpers inside the parser fetch an option's value and check its range, and the first problem
 * ends the parse with a message in `error`. A repeated option overwrites the earlier one. Limits
 * that depend on other options are worked out after the loop, so the order of the arguments does
 * not matter for them.
 */
#include "board_options.h"

#include <algorithm>
#include <charconv>

namespace board {

const char* const kBoardUsage = R"(usage: zandrelle-board [options]
  --data DIR            the board's folder (default board-data), for the SQLite file
  --database DB         an SQLite file, or a PostgreSQL connection string
                        (postgresql://user@host/db or "host=... dbname=..."); default DIR/board.sqlite
  --address A           address to listen on (default 127.0.0.1)
  --port P              port (default 8080; 0 picks a free one and prints it)
  --workers N           replays verified at once (default 2)
  --runner PATH         the zandrelle-headless binary (default: beside this program)
  --game-data DIR       the game's DATA folder (default: beside this program)
  --http-threads N      connections served at once (default 64)
  --body-cap BYTES      largest request body (default 4194304)
  --queue-cap N         waiting replays before answering busy (default 1000)
  --submit-rate N       submissions a minute per address, 0 for no limit (default 6, burst 10)
  --request-rate N      requests a second per address, 0 for no limit (default 50, burst 200)
  --trust-proxy         behind a reverse proxy: the client is the last X-Forwarded-For address
  --verify-seconds S    processor time for one replay (default 120)
  --max-minutes M       longest game verified (default 240)
  --lease SECONDS       a claimed job whose process went silent this long is claimed again
                        (default: the verification's wall-clock limit and a minute)
  --poll-ms MS          how often idle workers look for work queued elsewhere (default 500)
  --fill-benchmark N    put N made-up entries on the board and end (for the benchmark)
)";

// Takes the arguments without the program's name. `error` is written only when the result is
// empty. --help merely sets a flag and parsing goes on, so a bad option after it still fails.
std::optional<BoardOptions> ParseBoardOptions(const std::vector<std::string>& args,
                                              std::string& error) {
  BoardOptions o;
  // Stays empty unless --lease is given, so that the default can follow the final wall-clock limit
  // even when --verify-seconds comes later.
  std::optional<int64_t> lease;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // Moves `i` onto the value, so the loop does not read it as an option. Whatever follows is
    // taken, even text that looks like an option: `--data --help` names a folder `--help`. `name`
    // still refers to the option afterwards.
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    // Both bounds are allowed. Fractions pass too, and the options stored as integers cut them off
    // at the cast: `--workers 2.7` gives 2.
    const auto number = [&](double lowest, double highest) -> std::optional<double> {
      const auto text = value();
      if (!text) return std::nullopt;
      double n = 0;
      const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
      // from_chars stops quietly at the first character that does not fit, so `80x` would parse as
      // 80; comparing `end` with the end of the text refuses it.
      if (ec != std::errc() || end != text->data() + text->size() || n < lowest || n > highest) {
        error = name + ": '" + *text + "' is not a number from " + std::to_string(lowest) + " to " +
                std::to_string(highest);
        return std::nullopt;
      }
      return n;
    };
    std::optional<double> n;
    std::optional<std::string> text;
    if (name == "--help" || name == "-h") {
      o.help = true;
    } else if (name == "--trust-proxy") {
      o.http.trustProxy = true;
    } else if (name == "--data" || name == "--database" || name == "--address" ||
               name == "--runner" || name == "--game-data") {
      // The assignment is meant: an empty result says that the helper has already filled `error`.
      if (!(text = value())) return std::nullopt;
      if (name == "--data") o.dataFolder = *text;
      if (name == "--database") o.database = *text;
      if (name == "--address") o.http.address = *text;
      if (name == "--runner") o.verify.runner = *text;
      if (name == "--game-data") o.verify.data = *text;
    } else if (name == "--port") {
      if (!(n = number(0, 65535))) return std::nullopt;
      o.http.port = static_cast<int>(*n);
    } else if (name == "--workers") {
      if (!(n = number(1, 256))) return std::nullopt;
      o.work.workers = static_cast<int>(*n);
    } else if (name == "--http-threads") {
      if (!(n = number(1, 4096))) return std::nullopt;
      o.http.threads = static_cast<int>(*n);
    } else if (name == "--body-cap") {
      if (!(n = number(1024, 1 << 30))) return std::nullopt;
      o.http.bodyCap = static_cast<size_t>(*n);
    } else if (name == "--queue-cap") {
      if (!(n = number(1, 1e9))) return std::nullopt;
      o.http.queueCap = static_cast<int64_t>(*n);
    } else if (name == "--submit-rate") {
      if (!(n = number(0, 1e9))) return std::nullopt;
      o.http.submitPerMinute = *n;
    } else if (name == "--request-rate") {
      if (!(n = number(0, 1e9))) return std::nullopt;
      o.http.requestsPerSecond = *n;
    } else if (name == "--verify-seconds") {
      if (!(n = number(1, 86400))) return std::nullopt;
      o.verify.cpuSeconds = *n;
      // The wall-clock limit follows the processor time: 120 seconds give 250, from which the
      // default lease becomes 310.
      o.verify.wallSeconds = 2 * *n + 10;
    } else if (name == "--max-minutes") {
      if (!(n = number(1, 100000))) return std::nullopt;
      o.verify.limits.maxPlayMillis = static_cast<uint64_t>(*n * 60000);
      // Minutes become seconds, then 240 frames for each: 240 minutes give 3,456,000. The bound of
      // 4e9 fits in uint32_t, and the longest accepted game, 100000 minutes, reaches 1.44e9.
      o.verify.limits.maxFrames = static_cast<uint32_t>(std::min(*n * 60 * 240, 4e9));
    } else if (name == "--lease") {
      if (!(n = number(1, 1e6))) return std::nullopt;
      lease = static_cast<int64_t>(*n);
    } else if (name == "--poll-ms") {
      if (!(n = number(10, 60000))) return std::nullopt;
      o.work.pollMillis = static_cast<int>(*n);
    } else if (name == "--fill-benchmark") {
      if (!(n = number(1, 1e8))) return std::nullopt;
      o.fillBenchmark = static_cast<int64_t>(*n);
    } else {
      error = "unknown option '" + name + "' (--help lists them)";
      return std::nullopt;
    }
  }
  // A burst is never smaller than the rate itself: 6 a minute gives a burst of 10, 30 a minute
  // gives 30. A rate of 0 means no limit, and its burst is 0 as well.
  o.http.submitBurst = o.http.submitPerMinute > 0 ? std::max(10.0, o.http.submitPerMinute) : 0;
  o.http.requestBurst =
      o.http.requestsPerSecond > 0 ? std::max(200.0, o.http.requestsPerSecond) : 0;
  o.work.leaseSeconds = lease ? *lease : static_cast<int64_t>(o.verify.wallSeconds) + 60;
  return o;
}

}  // namespace board
