// The replays screen sends a replay to a stand-in score board on loopback: C on a replay whose
// game left no name asks for one with the name entry, then sends the file with that name and the
// player's key while the screen goes on drawing every frame (none waits for the board, which is
// slow on purpose), and the foot of the screen follows the board to its verdict. The key is in the
// form the board gets and nowhere else: not on the screen, not on standard error. Without a board
// in the settings C does nothing and nothing is made or connected.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/key_hints.h"
#include "platform/files/file_writer.h"
#include "replays/board_sending.h"
#include "replays/replay_file.h"
#include "shell_fixture.h"
#include "support/stand_in_board.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BoardSendingTest : public ShellTest {
 protected:
  TempDir dir{"board-sending"};

  void SetUp() override {
    ShellTest::SetUp();
    fs::create_directories("replays");
    Replay r;
    r.recordedAt = 1765800000;
    r.finalScore = 4321;
    r.ending = ReplayEnding::kGameOver;
    r.gameVersion = "1.0.0";
    r.actionButtons = {16, 32, 64};
    r.frameCount = 2;
    r.pads.Append(0);
    r.pads.Append(0);
    r.clockSteps.Append(0);
    r.clockSteps.Append(16);
    ASSERT_TRUE(platform::WriteFileSafely(kReplay, EncodeReplay(r)));
  }

  void OpenReplays() {
    Enter(Scene::kReplays);
    Frame(0);
    Frame(0);
  }

  // Every text drawn by the frame, joined.
  std::string FrameTexts(int pad = 0) {
    std::string texts;
    for (const auto& call : Frame(pad)) {
      if (call.op == "DrawTextWithFont" || call.op == "ShowNotice") texts += call.text + "\n";
    }
    return texts;
  }

  const std::string kReplay = "replays/20251215-120000-4321.zrp";
};

TEST_F(BoardSendingTest, SendsWithTheNameEnteredAndFollowsTheBoardWithoutMissingAFrame) {
  int polls = 0;
  StandInBoard board([&](const StandInBoard::Request& r) {
    if (r.method == "POST") {
      auto reply = StandInBoard::Json(202, R"({"id":"abc123","state":"queued"})");
      reply.delayMillis = 1000;
      return reply;
    }
    polls += 1;
    auto reply = StandInBoard::Json(200, polls < 2 ? R"({"id":"abc123","state":"verifying"})"
                                                   : R"({"id":"abc123","state":"verified","place":3})");
    reply.delayMillis = 1000;  // a slow board
    return reply;
  });
  session.boardUrl = board.Url();
  testing::internal::CaptureStderr();
  OpenReplays();

  // C: no name is known for this game, so the name entry asks, for the replay's own score.
  Frame(kPadButton3);
  ASSERT_EQ(game.scene, int32_t(Scene::kNameEntry));
  EXPECT_TRUE(game.nameEntry.forBoard);
  EXPECT_EQ(game.score, 4321u);
  // "A" (the key under the cursor), then down to the end key and Z.
  Frame(0);
  Frame(0);
  Frame(kPadButton1);
  for (int k = 0; k < 8; ++k) {
    Frame(0);
    Frame(kPadDown);
  }
  Frame(0);
  Frame(0);
  EXPECT_EQ(game.nameEntry.keyboardCursor, 103);
  Frame(kPadButton1);
  ASSERT_EQ(game.scene, int32_t(Scene::kReplays));
  EXPECT_FALSE(game.nameEntry.forBoard);

  // The screen runs frame after frame while the board takes its time.
  std::string seen;
  auto longest = Clock::duration::zero();
  int frames = 0;
  const auto giveUp = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < giveUp && seen.find("Verified: place 3 on the board") == std::string::npos) {
    const auto before = Clock::now();
    seen += FrameTexts();
    longest = std::max(longest, Clock::now() - before);
    frames += 1;
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  std::printf("%d frames while the board answered, the longest %.2f ms\n", frames,
              std::chrono::duration<double, std::milli>(longest).count());
  EXPECT_NE(seen.find("Sending to the score board..."), std::string::npos);
  EXPECT_NE(seen.find("Verified: place 3 on the board"), std::string::npos) << seen.substr(0, 2000);
  // A frame that waited for the board would take its whole second; none takes half of that, however
  // loaded the machine (a sanitizer build beside other tests).
  EXPECT_LT(longest, std::chrono::milliseconds(500))
      << frames << " frames, the longest "
      << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms";

  // What the board got: the file, the name entered, the key kept beside save.dat.
  const auto requests = board.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].fields.at("replay"), FileText(kReplay));
  EXPECT_EQ(requests[0].fields.at("name"), "A");
  std::string key = FileText("board.key");
  ASSERT_EQ(key.size(), 65u);
  key.pop_back();
  EXPECT_EQ(requests[0].fields.at("key"), key);
  EXPECT_EQ(seen.find(key), std::string::npos);
  EXPECT_EQ(errors.find(key), std::string::npos);
  // Standard error says how it ended, once, for a player who started the game in a terminal.
  const std::string said = "zandrelle: " + kReplay + ": Verified: place 3 on the board\n";
  EXPECT_NE(errors.find(said), std::string::npos) << errors;
  EXPECT_EQ(errors.find(said), errors.rfind(said)) << errors;

  // Sent again: the name is known now, so it goes straight away, without the name entry.
  const int firstTicket = game.board.tickets.at(kReplay);
  Frame(0);
  Frame(kPadButton3);
  EXPECT_EQ(game.scene, int32_t(Scene::kReplays));
  EXPECT_NE(game.board.tickets.at(kReplay), firstTicket);
}

TEST_F(BoardSendingTest, RefusalsAndFailuresShowWithTheBoardsReason) {
  struct Case {
    const char* name;
    StandInBoard::Handler board;
    const char* shown;
  };
  const Case cases[] = {
      {"refused",
       [](const StandInBoard::Request& r) {
         if (r.method == "POST") return StandInBoard::Json(202, R"({"id":"x","state":"queued"})");
         return StandInBoard::Json(200, R"({"state":"refused","reason":"duplicate","message":"sent before"})");
       },
       "Refused by the score board: duplicate (sent before)"},
      {"garbage",
       [](const StandInBoard::Request&) { return StandInBoard::Json(200, "]]]"); },
       "Not sent: the board's answer (200) could not be read"},
      {"closed",
       [](const StandInBoard::Request&) { return StandInBoard::Close(); },
       "Not sent: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInBoard board(c.board);
    session.boardUrl = board.Url();
    game.board = BoardSending{};
    game.board.names[kReplay] = {0, 1, 2, 64, 64, 64, 64, 64};  // "ABC", entered after the game
    OpenReplays();
    Frame(kPadButton3);
    ASSERT_EQ(game.scene, int32_t(Scene::kReplays)) << "the name is known: no name entry";
    std::string seen;
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < giveUp && seen.find(c.shown) == std::string::npos) seen = FrameTexts();
    EXPECT_NE(seen.find(c.shown), std::string::npos) << seen;
    ASSERT_FALSE(board.Requests().empty());
    EXPECT_EQ(board.Requests()[0].fields.at("name"), "ABC");
  }
}

TEST_F(BoardSendingTest, WithoutABoardNothingIsSentMadeOrShown) {
  StandInBoard board([](const StandInBoard::Request&) { return StandInBoard::Json(500, "{}"); });
  session.boardUrl.clear();
  OpenReplays();
  Frame(kPadButton3);
  EXPECT_EQ(game.scene, int32_t(Scene::kReplays));
  for (int f = 0; f < 10; ++f) EXPECT_EQ(FrameTexts().find("score board"), std::string::npos);
  // The help line names no key that sends.
  std::string help;
  for (const auto& call : Frame(0)) {
    if (call.op == "DrawImage") {
      if (const char glyph = HintGlyphCharacter(call.handle)) help += glyph;
    }
  }
  EXPECT_NE(help.find("Z:WATCH"), std::string::npos) << help;
  EXPECT_EQ(help.find("SEND"), std::string::npos) << help;
  EXPECT_FALSE(fs::exists("board.key"));
  EXPECT_EQ(board.Connections(), 0);
  EXPECT_TRUE(game.board.tickets.empty());
}

}  // namespace
