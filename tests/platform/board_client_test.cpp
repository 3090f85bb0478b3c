// Sending to the score board against a stand-in board on loopback: each way a board can answer
// (queued then verified with a place, refused with its reason, a bad request, busy with a time to
// wait, silence past the time-out, garbage, a closed connection, an answer too long, an id that
// would leave the API's path, nobody listening) ends in the status the screen shows, and the
// status is always read at once. Also the player's key: made once, kept for the player alone, and
// a file holding anything else is never replaced.
#include "platform/net/board_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/stand_in_board.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using Reply = StandInBoard::Reply;
using State = BoardStatus::State;

constexpr platform::BoardTimeouts kQuick{std::chrono::milliseconds(1000),
                                         std::chrono::milliseconds(700),
                                         std::chrono::milliseconds(20),
                                         std::chrono::milliseconds(5000)};
const std::string kKey(64, 'a');

bool Final(State state) {
  return state != State::kSending && state != State::kQueued && state != State::kVerifying;
}

// Sends one replay and reads its status as a game would, once every few milliseconds, until it
// is final (or 10 s have passed); the longest a status read took is kept.
struct Outcome {
  BoardStatus status;
  std::chrono::microseconds longestRead{0};
};
Outcome SendAndFollow(platform::BoardClient& client) {
  const int ticket = client.Send({'Z', 'R', 'P', 'L', 1, 0}, "ACE", kKey);
  Outcome outcome;
  const auto giveUp = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < giveUp) {
    const auto before = Clock::now();
    outcome.status = client.Status(ticket);
    outcome.longestRead = std::max(outcome.longestRead, std::chrono::duration_cast<std::chrono::microseconds>(
                                                            Clock::now() - before));
    if (Final(outcome.status.state)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return outcome;
}

Reply Queued(const std::string& id) { return StandInBoard::Json(202, R"({"id":")" + id + R"(","state":"queued"})"); }

struct Case {
  const char* name;
  StandInBoard::Handler board;
  State state;
  int place;
  const char* reason;   // refused: the board's code
  const char* message;  // a part of the message
};

TEST(BoardClient, EachAnswerOfTheBoardEndsInTheStatusTheScreenShows) {
  int polls = 0;
  const Case cases[] = {
      {"queued, verifying, verified with a place",
       [&](const StandInBoard::Request& r) {
         if (r.method == "POST") return Queued("s1");
         polls += 1;
         return StandInBoard::Json(
             200, polls < 3 ? R"({"id":"s1","state":"verifying"})"
                            : R"({"id":"s1","state":"verified","score":1200,"place":3})");
       },
       State::kVerified, 3, "", ""},
      {"refused with a reason",
       [](const StandInBoard::Request& r) {
         if (r.method == "POST") return Queued("s2");
         return StandInBoard::Json(
             200, R"({"id":"s2","state":"refused","reason":"desync","message":"it plays another game"})");
       },
       State::kRefused, 0, "desync", "it plays another game"},
      {"a bad request",
       [](const StandInBoard::Request&) {
         return StandInBoard::Json(400, R"({"error":"bad_request","message":"name not allowed"})");
       },
       State::kRefused, 0, "bad_request", "name not allowed"},
      {"busy, come back later",
       [](const StandInBoard::Request&) {
         return StandInBoard::Json(503, R"({"error":"busy","retryAfter":30})", "Retry-After: 30\r\n");
       },
       State::kBusy, 0, "", "busy"},
      {"silence past the time-out",
       [](const StandInBoard::Request&) { return StandInBoard::Stall(); }, State::kFailed, 0, "",
       "timed out"},
      {"garbage",
       [](const StandInBoard::Request&) { return StandInBoard::Json(202, "<html>oops</html>"); },
       State::kFailed, 0, "", "could not be read"},
      {"garbage while queued",
       [](const StandInBoard::Request& r) {
         if (r.method == "POST") return Queued("s3");
         return StandInBoard::Json(200, R"({"state":"sideways"})");
       },
       State::kFailed, 0, "", "could not be read"},
      {"the connection closed",
       [](const StandInBoard::Request&) { return StandInBoard::Close(); }, State::kFailed, 0, "",
       ""},
      {"an answer too long",
       [](const StandInBoard::Request&) { return StandInBoard::Json(202, std::string(100000, ' ')); },
       State::kFailed, 0, "", "too long"},
      {"an id that would leave the API's path",
       [](const StandInBoard::Request&) { return Queued("../../board"); }, State::kFailed, 0, "",
       "could not be read"},
      {"a server error",
       [](const StandInBoard::Request&) { return StandInBoard::Json(500, R"({"error":"internal"})"); },
       State::kFailed, 0, "", "500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    polls = 0;
    StandInBoard board(c.board);
    Outcome outcome;
    {
      platform::BoardClient client(board.Url() + "/", kQuick);
      outcome = SendAndFollow(client);
    }
    EXPECT_EQ(outcome.status.state, c.state) << outcome.status.message;
    EXPECT_EQ(outcome.status.place, c.place);
    EXPECT_EQ(outcome.status.reason, c.reason);
    EXPECT_NE(outcome.status.message.find(c.message), std::string::npos) << outcome.status.message;
    if (c.state == State::kFailed) {
      EXPECT_FALSE(outcome.status.message.empty());
    }
    if (c.state == State::kBusy) {
      EXPECT_EQ(outcome.status.retryAfter, 30);
    }
    // The game's thread never waits for the network: a status read takes no time to speak of,
    // even while the board is silent (a read that waited would take the 0.7 s time-out; half of it
    // leaves room for a loaded machine).
    EXPECT_LT(outcome.longestRead, std::chrono::milliseconds(350));

    const auto requests = board.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/v1/submissions");
    EXPECT_EQ(requests[0].fields.at("name"), "ACE");
    EXPECT_EQ(requests[0].fields.at("key"), kKey);
    EXPECT_EQ(requests[0].fields.at("replay"), std::string("ZRPL\1\0", 6));
    for (size_t i = 1; i < requests.size(); ++i) {
      EXPECT_EQ(requests[i].method, "GET");
      EXPECT_EQ(requests[i].path.rfind("/api/v1/submissions/s", 0), 0u) << requests[i].path;
    }
  }
}

TEST(BoardClient, NobodyListeningIsANetworkFailure) {
  int port = 0;
  {
    StandInBoard gone([](const StandInBoard::Request&) { return StandInBoard::Json(200, "{}"); });
    port = std::stoi(gone.Url().substr(gone.Url().rfind(':') + 1));
  }
  platform::BoardClient client("http://127.0.0.1:" + std::to_string(port), kQuick);
  const Outcome outcome = SendAndFollow(client);
  EXPECT_EQ(outcome.status.state, State::kFailed);
  EXPECT_FALSE(outcome.status.message.empty());
}

TEST(BoardClient, EndingTheGameGivesUpATransferAtOnce) {
  StandInBoard board([](const StandInBoard::Request&) { return StandInBoard::Stall(); });
  platform::BoardTimeouts patient = kQuick;
  patient.request = std::chrono::seconds(60);
  const auto start = Clock::now();
  {
    platform::BoardClient client(board.Url(), patient);
    client.Send({1, 2, 3}, "ACE", kKey);
    for (int i = 0; i < 500 && board.Requests().empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Far below the minute the request was allowed.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
}

TEST(BoardKey, MadeOnceAtRandomForThePlayerAloneAndNeverReplaced) {
  TempDir dir("board-key");
  std::string error;
  const auto key = platform::LoadOrMakeBoardKey("board.key", error);
  ASSERT_TRUE(key) << error;
  EXPECT_EQ(key->size(), 64u);
  EXPECT_EQ(key->find_first_not_of("0123456789abcdef"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat("board.key", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(platform::LoadOrMakeBoardKey("board.key", error), key);

  TempDir other("board-key-2");
  const auto second = platform::LoadOrMakeBoardKey("board.key", error);
  ASSERT_TRUE(second);
  EXPECT_NE(second, key);

  // A file that holds anything else is left as it is, and its bytes are said nowhere.
  { std::ofstream("board.key") << "not a key of ours\n"; }
  error.clear();
  EXPECT_FALSE(platform::LoadOrMakeBoardKey("board.key", error));
  EXPECT_NE(error.find("left as it is"), std::string::npos);
  EXPECT_EQ(error.find("not a key"), std::string::npos);
  std::ifstream in("board.key");
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "not a key of ours");
}

}  // namespace
