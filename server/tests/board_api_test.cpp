// The board through its HTTP API, on SQLite and on a PostgreSQL cluster the test starts itself:
// a replay verified and ranked by the score the game itself reached; every reason a replay is
// refused; requests the API turns away; names escaped on the page; keys never in the log or the
// database; and a board process stopped or killed while it verifies loses nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "board_process.h"

namespace board_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kKeyA(64, 'a');
const std::string kKeyB = std::string(32, '0') + std::string(32, 'F');

// Each test's own folder, removed afterwards.
class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/zandrelle-board-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~Folder() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The database a backend's boards share: an SQLite file in the data folder, or one database of
// the test's PostgreSQL cluster.
class Backend {
 public:
  explicit Backend(bool postgres) : postgres_(postgres) {
    if (!postgres) return;
    static std::unique_ptr<PostgresCluster> cluster;
    if (!cluster) cluster = std::make_unique<PostgresCluster>();
    if (cluster->ConnInfo().empty()) {
      skip_ = cluster->Why();
      return;
    }
    static int databases = 0;
    conninfo_ = cluster->NewDatabase("board" + std::to_string(++databases));
  }
  const std::string& Skip() const { return skip_; }
  std::vector<std::string> Options(std::vector<std::string> more = {}) const {
    if (postgres_) {
      more.push_back("--database");
      more.push_back(conninfo_);
    }
    return more;
  }

 private:
  bool postgres_;
  std::string conninfo_, skip_;
};

class BoardApi : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    backend_ = std::make_unique<Backend>(GetParam());
    if (!backend_->Skip().empty()) GTEST_SKIP() << backend_->Skip();
  }
  std::unique_ptr<BoardProcess> Start(std::vector<std::string> options = {}) {
    return std::make_unique<BoardProcess>(folder_ / "data", backend_->Options(std::move(options)));
  }
  Folder folder_;
  std::unique_ptr<Backend> backend_;
};

std::string IdOf(const httplib::Result& res) {
  EXPECT_TRUE(res);
  if (!res) return "";
  EXPECT_EQ(res->status, 202) << res->body;
  return json::parse(res->body).value("id", "");
}

TEST_P(BoardApi, VerifiesByReplayingAndRanksByTheGamesOwnScore) {
  auto board = Start();
  auto client = board->Client();
  const auto replay = ReadBytes(GoldenReplay("level1-60hz-name-entry"));
  const std::string id = IdOf(Submit(client, replay, "ACE", kKeyA));
  const json done = json::parse(WaitDecided(client, id));
  ASSERT_EQ(done["state"], "verified") << done.dump();
  EXPECT_EQ(done["score"], ClaimedScore(replay));
  EXPECT_GE(done["level"].get<int>(), 1);
  EXPECT_GT(done["frames"].get<int>(), 0);
  EXPECT_EQ(done["place"], 1);

  const json page = json::parse(client.Get("/api/v1/board?page=1&per_page=10")->body);
  EXPECT_EQ(page["total"], 1);
  ASSERT_EQ(page["entries"].size(), 1u);
  EXPECT_EQ(page["entries"][0]["name"], "ACE");
  EXPECT_EQ(page["entries"][0]["id"], id);
  EXPECT_EQ(page["entries"][0]["score"], done["score"]);
  EXPECT_EQ(page["entries"][0]["date"].get<std::string>().size(), 20u);  // 2026-12-18T06:00:00Z

  const auto download = client.Get("/api/v1/replays/" + id + ".zrp");
  ASSERT_TRUE(download);
  EXPECT_EQ(download->status, 200);
  EXPECT_EQ(download->get_header_value("Content-Type"), "application/x-zandrelle-replay");
  EXPECT_EQ(std::vector<uint8_t>(download->body.begin(), download->body.end()), replay);
  EXPECT_EQ(client.Get("/api/v1/submissions/0123456789abcdef")->status, 404);
  EXPECT_EQ(client.Get("/healthz")->body, "ok");
}

TEST_P(BoardApi, RefusesEachReplayWithItsReason) {
  // More submissions than an address's burst: the limit has a test of its own.
  auto board = Start({"--workers", "2", "--submit-rate", "0"});
  auto client = board->Client();
  const auto golden = ReadBytes(GoldenReplay("level1-60hz-name-entry"));
  auto otherFormat = golden;
  otherFormat[4] = 3;  // a format this game does not read
  auto damaged = golden;
  damaged[damaged.size() / 2] ^= 0x40;  // the CRC no longer matches
  struct Case {
    const char* what;
    std::vector<uint8_t> replay;
    std::string name, key, reason;
  };
  // The first is verified and owns its name; the rest come after it.
  const std::string first = IdOf(Submit(client, golden, "FIRST", kKeyA));
  ASSERT_EQ(json::parse(WaitDecided(client, first))["state"], "verified");
  const std::vector<Case> cases = {
      {"final score changed, CRC recomputed", ForgedScore(golden, 1000), "FORGER", kKeyA,
       "score_mismatch"},
      {"another version that plays another way", OtherVersion(golden), "OLDER", kKeyA, "version"},
      {"a format this game cannot read", otherFormat, "FUTURE", kKeyA, "version"},
      {"damaged", damaged, "BROKEN", kKeyA, "damaged"},
      {"the same bytes again", golden, "AGAIN", kKeyA, "duplicate"},
      {"over four hours", Stretched(golden, 4 * 60 + 1), "LONG", kKeyA, "too_long"},
      {"recorded with the runner's --god", ReadBytes(GoldenReplay("level21-144hz-bombs-hyper")),
       "GODLY", kKeyA, "test_run"},
      {"a level practice", OfKind(golden, ReplayKind::kLevelPractice), "PRACTICE", kKeyA,
       "practice"},
      {"a take-over of another replay", OfKind(golden, ReplayKind::kTakeOver), "TAKEOVER", kKeyA,
       "practice"},
      {"a verified game under a name another key owns", Restamped(golden, 12345), "FIRST", kKeyB,
       "name_taken"},
  };
  std::vector<std::string> ids;
  for (const auto& c : cases) ids.push_back(IdOf(Submit(client, c.replay, c.name, c.key)));
  for (size_t i = 0; i < cases.size(); ++i) {
    const json done = json::parse(WaitDecided(client, ids[i]));
    EXPECT_EQ(done["state"], "refused") << cases[i].what << ": " << done.dump();
    EXPECT_EQ(done.value("reason", ""), cases[i].reason) << cases[i].what << ": " << done.dump();
    EXPECT_FALSE(done.value("message", "").empty()) << cases[i].what;
    EXPECT_FALSE(done.contains("place")) << cases[i].what;
  }
  // Only the first is on the board, with the score the game reached.
  const json page = json::parse(client.Get("/api/v1/board")->body);
  EXPECT_EQ(page["total"], 1);
  EXPECT_EQ(page["entries"][0]["score"], ClaimedScore(golden));
}

TEST_P(BoardApi, TurnsAwayBadRequestsAndLimitsEachAddress) {
  auto board = Start({"--submit-rate", "1", "--body-cap", "65536"});
  auto client = board->Client();
  const auto golden = ReadBytes(GoldenReplay("level1-60hz-name-entry"));
  struct Case {
    const char* what;
    std::vector<uint8_t> replay;
    std::string name, key;
    int status;
  };
  const std::vector<Case> cases = {
      {"empty replay", {}, "ACE", kKeyA, 400},
      {"no name", golden, "", kKeyA, 400},
      {"nine characters", golden, "ABCDEFGHI", kKeyA, 400},
      {"a character the name entry lacks", golden, "A\xC3\xA9", kKeyA, 400},
      {"a line break", golden, "A\nB", kKeyA, 400},
      {"short key", golden, "ACE", std::string(63, 'a'), 400},
      {"key not hexadecimal", golden, "ACE", std::string(63, 'a') + "g", 400},
      {"too large", std::vector<uint8_t>(70000, 1), "ACE", kKeyA, 413},
  };
  for (const auto& c : cases) {
    const auto res = Submit(client, c.replay, c.name, c.key);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
    if (c.status == 400) {
      EXPECT_EQ(json::parse(res->body)["error"], "bad_request") << c.what;
    }
  }
  // A body that is no form at all.
  EXPECT_EQ(client.Post("/api/v1/submissions", "{}", "application/json")->status, 400);
  // Ten submissions a burst, then one a minute: the address waits, told for how long.
  for (int i = 0; i < 12; ++i) {
    const auto res = Submit(client, {}, "ACE", kKeyA);
    ASSERT_TRUE(res);
    if (res->status != 429) continue;
    EXPECT_GT(std::stoi(res->get_header_value("Retry-After")), 0);
    EXPECT_GT(json::parse(res->body)["retryAfter"].get<int>(), 0);
    return;
  }
  FAIL() << "no submission was limited";
}

TEST_P(BoardApi, AnswersBusyWhenTheQueueIsFull) {
  auto board = Start({"--queue-cap", "1", "--workers", "1"});
  auto client = board->Client();
  const auto golden = ReadBytes(GoldenReplay("level11-120hz"));
  const std::string id = IdOf(Submit(client, golden, "ACE", kKeyA));
  const auto busy = Submit(client, Restamped(golden, 99), "ACE", kKeyA);
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->status, 503) << busy->body;
  EXPECT_EQ(json::parse(busy->body)["error"], "busy");
  EXPECT_FALSE(busy->get_header_value("Retry-After").empty());
  EXPECT_EQ(json::parse(WaitDecided(client, id))["state"], "verified");
  // Room again once it is done.
  IdOf(Submit(client, Restamped(golden, 100), "ACE", kKeyA));
}

TEST_P(BoardApi, EscapesNamesOnThePageAndKeepsKeysOutOfLogAndDatabase) {
  auto board = Start();
  auto client = board->Client();
  const auto golden = ReadBytes(GoldenReplay("level1-60hz-name-entry"));
  const std::string name = "<b>&\"'";
  const std::string id = IdOf(Submit(client, golden, name, kKeyB));
  ASSERT_EQ(json::parse(WaitDecided(client, id))["state"], "verified");
  const auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("&lt;b&gt;&amp;&quot;&#39;"), std::string::npos);
  EXPECT_EQ(page->body.find("<b>"), std::string::npos);
  EXPECT_NE(page->body.find("action=\"/submit\""), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
            std::string::npos);
  // The form's twin answers with a page.
  httplib::MultipartFormDataItems form = {
      {"replay", "", "x.zrp", ""}, {"name", "ACE", "", ""}, {"key", kKeyB, "", ""}};
  const auto formAnswer = client.Post("/submit", form);
  ASSERT_TRUE(formAnswer);
  EXPECT_EQ(formAnswer->status, 400);
  EXPECT_NE(formAnswer->body.find("the replay is empty"), std::string::npos);

  const std::string log = board->Log();
  EXPECT_NE(log.find("POST /api/v1/submissions 202"), std::string::npos) << log;
  for (const std::string& key : {kKeyB, std::string("00000000000000000000000000000000ffff")}) {
    EXPECT_EQ(log.find(key), std::string::npos) << "the log holds the key";
  }
  if (!GetParam()) {
    // Every byte the database keeps, the write-ahead log too: no key in either spelling.
    board->Stop(SIGTERM);
    for (const char* file : {"data/board.sqlite", "data/board.sqlite-wal"}) {
      std::string bytes;
      std::ifstream in(folder_ / file, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
      std::string lower = kKeyB;
      for (char& c : lower) c = static_cast<char>(std::tolower(c));
      EXPECT_EQ(bytes.find(kKeyB), std::string::npos) << file;
      EXPECT_EQ(bytes.find(lower), std::string::npos) << file;
    }
  }
}

// A board stopped gracefully (SIGTERM) or killed (SIGKILL) while it verifies: the submission is
// verified by the board that comes after it, once.
TEST_P(BoardApi, LosesNothingWhenStoppedOrKilledWhileVerifying) {
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
    // A killed board's claim is taken again after its lease; a stopped one gives it back at once.
    std::vector<std::string> lease = {"--request-rate", "0"};  // it asks often
    if (signal == SIGKILL) lease.insert(lease.end(), {"--lease", "2"});
    auto first = Start(lease);
    auto client = first->Client();
    const auto replay = Restamped(ReadBytes(GoldenReplay("level11-120hz")), 1000 + signal);
    const std::string id = IdOf(Submit(client, replay, "ACE", kKeyA));
    // Caught while being verified.
    bool verifying = false;
    std::string state;
    for (int i = 0; i < 2000 && !verifying; ++i) {
      const auto res = client.Get("/api/v1/submissions/" + id);
      state = res ? res->body : "no answer";
      verifying = res && json::parse(res->body)["state"] == "verifying";
      if (!verifying) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(verifying) << state;
    const int status = first->Stop(signal);
    if (signal == SIGTERM) {
      EXPECT_EQ(status, 0);
      EXPECT_NE(first->Log().find("stopped"), std::string::npos);
    }
    auto second = Start(lease);
    auto client2 = second->Client();
    const json done = json::parse(WaitDecided(client2, id));
    EXPECT_EQ(done["state"], "verified") << done.dump();
    EXPECT_EQ(done["score"], ClaimedScore(replay));
    const std::string log = first->Log() + second->Log();
    size_t verdicts = 0;
    for (size_t at = log.find(id + " verified"); at != std::string::npos;
         at = log.find(id + " verified", at + 1)) {
      ++verdicts;
    }
    EXPECT_EQ(verdicts, 1u) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardApi, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Postgres" : "Sqlite"; });

}  // namespace
}  // namespace board_test
