// Odd files where the game's files are: a pipe under a file's name, a folder given as a replay, a
// sparse file that is no replay, a crafted replay that claims far more frames than anyone plays,
// a replays folder the game may not read, the thousandth replay of one second, and the temporary
// files of writes cut short. Nothing hangs, nothing balloons, nothing is written over, each
// problem is said.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/file_bytes.h"
#include "platform/files/settings_file.h"
#include "replays/replay_file.h"
#include "replays/replay_folder.h"
#include "records/save_file.h"
#include "support/as_player.h"
#include "support/runner.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

Replay SmallReplay() {
  Replay r;
  r.ending = ReplayEnding::kGameOver;
  r.recordedAt = 1765800000;
  r.actionButtons = {16, 32, 64};
  return r;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Bytes this process has read so far (every read call counted).
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// A pipe nobody writes to, under each name the game reads: every reader gives up at once.
TEST(OddFiles, APipeUnderAFilesNameIsNeverWaitedOn) {
  const struct {
    const char* name;
    std::function<void()> read;
  } readers[] = {
      {"save.dat", [] { ReadSaveFile("file"); }},
      {"zandrelle.ini",
       [] {
         std::vector<std::string> problems;
         (void)platform::ReadSettingsFile("file", problems, nullptr);
       }},
      {"a replay",
       [] {
         std::string error;
         (void)ReadReplayFile("file", error);
       }},
      {"a DATA file", [] { (void)platform::ReadWholeFile("file", 1 << 20); }},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.name);
    TempDir dir("odd-pipe");
    ASSERT_EQ(::mkfifo("file", 0666), 0);
    const ChildResult result = InChildCapturingErrors([&] {
      ::alarm(10);  // a reader that waits is killed: no exit status
      reader.read();
      return 0;
    });
    EXPECT_EQ(result.status, 0) << "the reader waited on the pipe";
  }
}

TEST(OddFiles, AFolderGivenAsAReplayIsNoPlainFile) {
  TempDir dir("odd-folder");
  fs::create_directory("folder.zrp");
  std::string error;
  EXPECT_FALSE(ReadReplayFile("folder.zrp", error));
  EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
}

// 200 sparse files of 63 MB named as replays: the replays screen and pruning read their first
// bytes only.
TEST(OddFiles, FilesThatAreNoReplayAreNotReadFurtherThanTheirFirstBytes) {
  TempDir dir("odd-sparse");
  fs::create_directory(kReplayFolder);
  for (int i = 0; i < 200; ++i) {
    const fs::path path =
        fs::path(kReplayFolder) / ("20261215-1000" + std::to_string(10 + i % 50) + "-" +
                                   std::to_string(i) + ".zrp");
    std::ofstream(path).close();
    fs::resize_file(path, 63u << 20);
  }
  const long long before = BytesRead();
  const auto list = ListReplays(kReplayFolder);
  PruneReplayFolder(kReplayFolder);
  const long long read = BytesRead() - before;
  EXPECT_EQ(list.size(), 200u);
  // A buffer's worth of each file at most, twice (a whole read would be 12 GB).
  EXPECT_LT(read, 8 << 20) << "read " << read << " bytes of files that are no replay";
}

// A replay with a valid CRC that claims 6*10^8 frames (sync codes for all of them: 40 MB) is
// checked in a runner that may use 2 GB: nothing is allocated per frame claimed.
TEST(OddFiles, AReplayClaimingAHugeNumberOfFramesCostsNoMoreThanItsBytes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory alone needs more address space than the cap";
#endif
  if (!fs::exists(BuiltDataDir() / "player.bmp")) GTEST_SKIP() << "no DATA built";
  const fs::path dir = fs::temp_directory_path() / ("zandrelle-odd-huge-replay-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::create_directory_symlink(BuiltDataDir(), dir / "DATA");
  Replay r = SmallReplay();
  r.ending = ReplayEnding::kCutShort;
  r.frameCount = 600'000'000;
  r.speedScaleTable.fill(1.0f);
  r.pads.Runs().push_back({r.frameCount, 0});
  r.clockSteps.Runs().push_back({1, 0});
  r.clockSteps.Runs().push_back({r.frameCount - 1, 16});
  r.syncCodes.assign(r.frameCount / kSyncInterval, 0);
  WriteBytes(dir / "huge.zrp", EncodeReplay(r));
  r = Replay{};  // the test's own copy goes
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    const rlimit limit{2ull << 30, 2ull << 30};
    ::setrlimit(RLIMIT_AS, &limit);
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) {
      ::_exit(121);
    }
    ::execl(ZANDRELLE_HEADLESS, ZANDRELLE_HEADLESS, "--replay", "huge.zrp", "--frames", "400",
            static_cast<char*>(nullptr));
    ::_exit(122);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  // Stopped short of the end (status 4) or the sync codes differ (3): played, not refused.
  EXPECT_TRUE(WEXITSTATUS(status) == 4 || WEXITSTATUS(status) == 3) << WEXITSTATUS(status);
  fs::remove_all(dir);
}

// A replays folder the player cannot list (write-only, or no rights at all) is said, by the
// screen's check and by pruning on standard error.
TEST(OddFiles, AReplaysFolderThatCannotBeReadIsSaid) {
  for (const mode_t mode : {mode_t(0300), mode_t(0000), mode_t(0500)}) {
    SCOPED_TRACE(mode);
    TempDir dir("odd-replays-folder");
    ::chmod(".", 0777);
    fs::create_directory(kReplayFolder);
    GiveToPlayer(kReplayFolder);
    ::chmod(kReplayFolder, mode);
    const ChildResult result = InChildCapturingErrors([&] {
      if (!DropToNobody()) return 10;
      const std::string problem = ReplayFolderProblem(kReplayFolder);
      if (problem.find(mode == 0500 ? "cannot be written" : "cannot be read") == std::string::npos) {
        return 11;
      }
      if (mode != 0500) PruneReplayFolder(kReplayFolder);
      return 0;
    });
    ::chmod(kReplayFolder, 0700);
    EXPECT_EQ(result.status, 0) << "10: no drop of rights, 11: the problem was not named";
    if (mode != 0500) {
      EXPECT_NE(result.errors.find("cannot be read"), std::string::npos) << result.errors;
    }
  }
}

// The names -2 ... -1000 of one second and score are all taken: the next replay is not written,
// that is said, and no file is written over.
TEST(OddFiles, TheThousandAndFirstReplayOfOneSecondIsRefused) {
  TempDir dir("odd-thousand");
  fs::create_directory(kReplayFolder);
  const Replay r = SmallReplay();
  std::string error;
  const std::string first = StoreReplay(kReplayFolder, r, error);
  ASSERT_FALSE(first.empty()) << error;
  const std::string stem = first.substr(0, first.size() - 4);
  for (int n = 2; n <= 1000; ++n) std::ofstream(stem + "-" + std::to_string(n) + ".zrp").close();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(StoreReplay(kReplayFolder, r, error).empty());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("1000"), std::string::npos) << error;
  EXPECT_NE(said.find("not saved"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(stem + "-1001.zrp"));
  EXPECT_EQ(fs::file_size(stem + "-1000.zrp"), 0u) << "written over";
}

// Temporary files of replay writes cut short are removed once nobody holds them and they are a
// minute old; a fresh one, one a writer holds, and one of another naming stay.
TEST(OddFiles, TemporaryFilesOfWritesCutShortAreRemoved) {
  TempDir dir("odd-temporaries");
  fs::create_directory(kReplayFolder);
  const fs::path folder = kReplayFolder;
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const auto make = [&](const std::string& name, bool aged) {
    std::ofstream(folder / name) << "part of a replay";
    if (aged) fs::last_write_time(folder / name, old);
    return folder / name;
  };
  const fs::path left = make("20261215-101500-5.zrp.4242-1.tmp", true);
  const fs::path fresh = make("20261215-101500-6.zrp.4242-2.tmp", false);
  const fs::path held = make("20261215-101500-7.zrp.4242-3.tmp", true);
  const fs::path other = make("20261215-101500-8.zrp.tmp", true);
  const fs::path notes = make("notes.txt.4242-4.tmp", true);
  const int holder = ::open(held.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  std::string error;
  ASSERT_FALSE(StoreReplay(kReplayFolder, SmallReplay(), error).empty()) << error;
  ::close(holder);
  EXPECT_FALSE(fs::exists(left)) << "a left-over temporary file stayed";
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(held));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(notes));
}

}  // namespace
