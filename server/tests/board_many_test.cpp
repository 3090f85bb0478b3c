// Two board processes on one PostgreSQL share the queue: 100 submissions, each verified exactly
// once (no claim taken twice, none lost), and the board they make is the one the scores give.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>

#include "board_process.h"

namespace board_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(BoardMany, TwoProcessesOnOnePostgresVerifyEachSubmissionOnce) {
  PostgresCluster cluster;
  if (cluster.ConnInfo().empty()) GTEST_SKIP() << cluster.Why();
  const std::string database = cluster.NewDatabase("many");
  char pattern[] = "/tmp/zandrelle-board-many-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  {
    const std::vector<std::string> options = {"--database",    database, "--workers",      "1",
                                              "--submit-rate", "0",      "--request-rate", "0"};
    BoardProcess a(folder + "/a", options), b(folder + "/b", options);
    auto clientA = a.Client(), clientB = b.Client();

    // 100 different files of two real games, under ten names, each name with its own key.
    const std::vector<std::vector<uint8_t>> games = {
        ReadBytes(GoldenReplay("level1-60hz-name-entry")),
        ReadBytes(GoldenReplay("level11-120hz")),
    };
    struct Sent {
      std::string id, name;
      uint32_t score;
    };
    std::vector<Sent> sent;
    for (int i = 0; i < 100; ++i) {
      const auto& game = games[i % games.size()];
      const std::string name = "P" + std::to_string(i % 10);
      const std::string key = std::string(63, 'a') + static_cast<char>('0' + i % 10);
      auto& client = i % 2 == 0 ? clientA : clientB;
      const auto res = Submit(client, Restamped(game, 1700000000 + i), name, key);
      ASSERT_TRUE(res);
      ASSERT_EQ(res->status, 202) << res->body;
      sent.push_back({json::parse(res->body)["id"], name, ClaimedScore(game)});
    }
    // What one process gives: each name's best score, the earliest submission among equals.
    std::map<std::string, std::tuple<uint32_t, size_t>> best;  // name -> score, order sent
    for (size_t i = 0; i < sent.size(); ++i) {
      const auto [it, added] = best.try_emplace(sent[i].name, sent[i].score, i);
      if (!added && sent[i].score > std::get<0>(it->second)) it->second = {sent[i].score, i};
    }
    std::vector<std::tuple<int64_t, size_t>> expected;  // -score, order sent
    for (const auto& [name, entry] : best) {
      expected.push_back({-int64_t{std::get<0>(entry)}, std::get<1>(entry)});
    }
    std::sort(expected.begin(), expected.end());

    for (const auto& s : sent) {
      const json done = json::parse(WaitDecided(clientA, s.id, std::chrono::seconds(300)));
      ASSERT_EQ(done["state"], "verified") << done.dump();
      EXPECT_EQ(done["score"], s.score);
    }
    const json page = json::parse(clientB.Get("/api/v1/board?per_page=50")->body);
    ASSERT_EQ(page["entries"].size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const Sent& s = sent[std::get<1>(expected[i])];
      EXPECT_EQ(page["entries"][i]["id"], s.id) << "place " << i + 1;
      EXPECT_EQ(page["entries"][i]["name"], s.name) << "place " << i + 1;
      EXPECT_EQ(page["entries"][i]["place"], i + 1);
    }
    // Each submission verified by exactly one of the two processes, and both took part.
    const std::string logA = a.Log(), logB = b.Log();
    size_t byA = 0, byB = 0;
    for (const auto& s : sent) {
      const bool inA = logA.find(s.id + " verified") != std::string::npos;
      const bool inB = logB.find(s.id + " verified") != std::string::npos;
      EXPECT_NE(inA, inB) << s.id;
      byA += inA;
      byB += inB;
    }
    EXPECT_GT(byA, 0u);
    EXPECT_GT(byB, 0u);
    EXPECT_EQ((logA + logB).find("claimed again"), std::string::npos);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace board_test
