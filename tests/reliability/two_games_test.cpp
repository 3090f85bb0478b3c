// Two instances of the game in one folder, as real processes of the runner: games that end
// together keep both their replays and both their ranking entries, save.dat is always a whole
// record, no temporary file stays, and an instance that leaves the configuration screen after the
// other entered the ranking keeps that entry.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/file_writer.h"
#include "replays/replay_file.h"
#include "replays/replay_folder.h"
#include "records/save_file.h"
#include "support/runner.h"

namespace {

namespace fs = std::filesystem;

// The logo ends at frame 280; two confirms start a game at 286; it scores, is given up from the
// pause at 540, enters the ranking (a name of one letter) and ends with Escape on the ranking,
// which writes save.dat at the end.
constexpr const char* kGameIntoTheRanking =
    "282 z\n286 z\n300-500 z up\n520 pause\n540 x\n850 z\n870-930 down\n960 z\n1100 esc\n";

// A runner started in `dir` with the script; its standard output comes through `out` when asked
// for (else it is dropped), its standard error goes to err-NAME.txt.
struct Runner {
  pid_t pid = -1;
  FILE* out = nullptr;

  Runner(const fs::path& dir, const std::string& name, const std::string& script, bool readOut) {
    std::ofstream(dir / ("script-" + name + ".txt")) << script;
    int pipeEnds[2] = {-1, -1};
    if (readOut && ::pipe(pipeEnds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(120);
      if (readOut) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
      } else if (!std::freopen("/dev/null", "w", stdout)) {
        ::_exit(121);
      }
      if (!std::freopen(("err-" + name + ".txt").c_str(), "w", stderr)) ::_exit(122);
      const std::string input = "script-" + name + ".txt";
      ::execl(ZANDRELLE_HEADLESS, ZANDRELLE_HEADLESS, "--input", input.c_str(), "--state-every",
              readOut ? "1" : "1000", static_cast<char*>(nullptr));
      ::_exit(123);
    }
    if (readOut) {
      ::close(pipeEnds[1]);
      out = ::fdopen(pipeEnds[0], "r");
    }
  }
  // Reads its state lines until one says the frame is at least `frame`.
  bool ReadUntilFrame(long long frame) {
    char line[8192];
    while (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
      if (StateField(line, "frame") >= frame) return true;
    }
    return false;
  }
  // Its exit status once it ends (its output read to the end first).
  int Wait() {
    if (out != nullptr) {
      char buffer[65536];
      while (std::fread(buffer, 1, sizeof buffer, out) > 0) {
      }
      std::fclose(out);
      out = nullptr;
    }
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

class TwoGamesTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(BuiltDataDir() / "player.bmp")) GTEST_SKIP() << "no DATA built";
  }
  static fs::path Folder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("zandrelle-two-games-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directory_symlink(BuiltDataDir(), dir / "DATA");
    return dir;
  }
  static std::string Errors(const fs::path& dir, const std::string& name) {
    std::ifstream in(dir / ("err-" + name + ".txt"));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static SaveRecord Saved(const fs::path& dir) {
    std::ifstream in(dir / "save.dat", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes.size(), size_t(kSaveFileSize)) << "save.dat is not a whole record";
    SaveRecord record;
    DecodeSaveRecord(bytes, record);
    return record;
  }
  static void ExpectNoTemporaryFileLeft(const fs::path& dir) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path() << " left behind";
    }
  }
};

// Both games end in the same second with the same score, and both write save.dat as they end:
// each keeps its replay under a name of its own and its entry in the ranking, every time.
TEST_F(TwoGamesTest, GamesEndingTogetherKeepBothReplaysAndBothEntries) {
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path dir = Folder("together");
    Runner a(dir, "a", kGameIntoTheRanking, false);
    Runner b(dir, "b", kGameIntoTheRanking, false);
    ASSERT_EQ(a.Wait(), 0) << Errors(dir, "a");
    ASSERT_EQ(b.Wait(), 0) << Errors(dir, "b");
    const SaveRecord saved = Saved(dir);
    EXPECT_GT(saved.rankScore[0], 0u);
    EXPECT_EQ(saved.rankScore[1], saved.rankScore[0]) << "one game's entry was lost";
    int replays = 0;
    for (const auto& entry : fs::directory_iterator(dir / "replays")) {
      if (entry.path().extension() != ".zrp") continue;
      std::string error;
      EXPECT_TRUE(ReadReplayFile(entry.path().string(), error)) << error;
      ++replays;
    }
    EXPECT_EQ(replays, 2) << "one game's replay was lost";
    ExpectNoTemporaryFileLeft(dir);
    if (HasFailure()) break;
  }
}

// B opens the configuration screen and changes a setting; A, started later, plays a game into the
// ranking and ends; then B leaves the configuration screen, which writes its settings: A's entry
// stays, and so does B's setting.
TEST_F(TwoGamesTest, LeavingTheSettingsKeepsTheEntryTheOtherGameWroteMeanwhile) {
  // Menu, down twice to the configuration, confirm; right on the window mode (9 to 10); back to
  // the title with the second button long after; Escape there.
  const std::string settings = "282 z\n290 down\n300 down\n310 z\n360 right\n2000 x\n2200 esc\n";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path dir = Folder("settings");
    Runner b(dir, "b", settings, true);
    ASSERT_TRUE(b.ReadUntilFrame(400));
    ::kill(b.pid, SIGSTOP);  // still on the configuration screen, its record read long ago
    Runner a(dir, "a", kGameIntoTheRanking, false);
    ASSERT_EQ(a.Wait(), 0) << Errors(dir, "a");
    const uint32_t score = Saved(dir).rankScore[0];
    ASSERT_GT(score, 0u);
    ::kill(b.pid, SIGCONT);
    ASSERT_EQ(b.Wait(), 0) << Errors(dir, "b");
    const SaveRecord saved = Saved(dir);
    EXPECT_EQ(saved.rankScore[0], score) << "the other game's entry was written over";
    EXPECT_EQ(saved.windowMode, 10) << "the setting changed was not kept";
    ExpectNoTemporaryFileLeft(dir);
  }
}

// Two processes write one file and keep replays in one folder as fast as they can, while a third
// reads the file: every read finds one writer's bytes whole, every write that says it kept its
// bytes did, every replay has a name of its own, and no temporary file stays.
TEST(TwoWriters, NeverTakeEachOthersTemporaryFileOrReplayName) {
  const fs::path dir = fs::temp_directory_path() / ("zandrelle-two-writers-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "save.dat").string();
  const std::string folder = (dir / "replays").string();
  constexpr int kWrites = 150;
  const auto contents = [](char fill) { return std::string(size_t(64) << 10, fill); };
  Replay replay;  // every game ends in the same second with the same score
  replay.ending = ReplayEnding::kEnteredRanking;  // never pruned
  replay.recordedAt = 1765800000;
  replay.actionButtons = {16, 32, 64};
  const auto writer = [&](char fill) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    int failures = 0;
    for (int i = 0; i < kWrites; ++i) {
      if (!platform::WriteFileSafely(file, contents(fill))) ++failures;
      std::string error;
      if (StoreReplay(folder, replay, error).empty()) ++failures;
    }
    ::_exit(failures == 0 ? 0 : 1);
  };
  const pid_t a = writer('a'), b = writer('b');
  const pid_t reader = ::fork();
  if (reader == 0) {
    int torn = 0;
    for (int i = 0; i < 2000; ++i) {
      std::ifstream in(file, std::ios::binary);
      if (!in) continue;  // not made yet
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (bytes != contents('a') && bytes != contents('b')) ++torn;
    }
    ::_exit(torn == 0 ? 0 : 1);
  }
  const auto status = [](pid_t pid) {
    int s = 0;
    return ::waitpid(pid, &s, 0) == pid && WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  };
  EXPECT_EQ(status(a), 0) << "a write said it failed";
  EXPECT_EQ(status(b), 0) << "a write said it failed";
  EXPECT_EQ(status(reader), 0) << "save.dat was seen holding neither writer's bytes whole";
  size_t replays = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string error;
    EXPECT_TRUE(ReadReplayFile(entry.path().string(), error)) << error;
    ++replays;
  }
  EXPECT_EQ(replays, size_t(2 * kWrites)) << "replays were written over";
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path() << " left behind";
  }
  fs::remove_all(dir);
}

}  // namespace
