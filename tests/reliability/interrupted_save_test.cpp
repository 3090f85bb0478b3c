// Saving never loses a ranking: a save killed at any moment leaves save.dat either as it was or as
// the new record, whole; a rename that fails after the new record was written leaves the previous
// file as it was; and a folder that cannot be written leaves the game running with the new ranking
// in memory. Each case runs the saving in a child process (killed, or without the rights to write)
// and looks at the folder afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "platform/recording.h"
#include "records/save_file.h"
#include "shell/shoot_game.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::vector<uint8_t> ReadBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const char* path, const std::array<uint8_t, kSaveFileSize>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A record whose every score is `score`, with sound settings.
SaveRecord RecordOf(uint32_t score) {
  SaveRecord record;
  for (auto& name : record.rankName) name.fill(7);
  record.rankScore.fill(score);
  record.rankGrade.fill(124);
  record.windowMode = 9;
  record.musicVolume = record.effectVolume = 5;
  record.showFrameRate = 1;
  record.brightness = 100;
  record.actionButton1 = 16;
  record.actionButton2 = 32;
  record.actionButton3 = 64;
  return record;
}

// Runs `body` in a child process and returns its exit status (-1 when it did not exit).
template <typename Body>
int InChild(Body body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a child: gives up root for nobody, so the folder's rights apply.
bool DropToNobody() {
  if (::geteuid() != 0) return true;
  return ::setresgid(kNobody, kNobody, kNobody) == 0 && ::setresuid(kNobody, kNobody, kNobody) == 0;
}

TEST(InterruptedSave, KilledAtAnyMomentLeavesAWholeRecord) {
  TempDir dir("save-killed");
  const auto first = EncodeSaveRecord(RecordOf(1000));
  std::vector<std::vector<uint8_t>> whole;
  for (uint32_t score : {1000, 2000, 3000}) {
    const auto bytes = EncodeSaveRecord(RecordOf(score));
    whole.emplace_back(bytes.begin(), bytes.end());
  }
  int saved = 0;
  for (int attempt = 0; attempt < 40; ++attempt) {
    WriteBytes("save.dat", first);
    int saves[2];
    ASSERT_EQ(::pipe(saves), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      // Saves two records in turn until killed, telling the parent after each save.
      ::close(saves[0]);
      for (uint32_t n = 0;; ++n) {
        savedRecord = RecordOf(n % 2 == 0 ? 2000 : 3000);
        StoreSaveFile(3);
        if (::write(saves[1], "s", 1) != 1) ::_exit(1);
      }
    }
    ::close(saves[1]);
    // After 0 to 2 whole saves, a kill somewhere in the next one: most saves spend their time in
    // the flush, between the writing and the renaming.
    char done = 0;
    for (int k = 0; k < attempt % 3; ++k) ASSERT_EQ(::read(saves[0], &done, 1), 1);
    std::this_thread::sleep_for(std::chrono::microseconds((397 * attempt) % 1500));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(saves[0]);
    const auto found = ReadBytes("save.dat");
    ASSERT_TRUE(found == whole[0] || found == whole[1] || found == whole[2])
        << "attempt " << attempt << ": save.dat holds " << found.size() << " bytes of no record";
    if (found != whole[0]) ++saved;
  }
  EXPECT_GT(saved, 0) << "no save ever completed";
}

TEST(InterruptedSave, FailedRenameAfterWritingKeepsThePreviousFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand save.dat to another owner";
  TempDir dir("save-rename-fails");
  const auto before = EncodeSaveRecord(RecordOf(1000));
  WriteBytes("save.dat", before);
  // In a sticky folder anyone may write, another user's save.dat.tmp can be written but not
  // renamed over root's save.dat: the write succeeds and the rename fails.
  ::chmod(".", 01777);
  const int status = InChild([] {
    if (!DropToNobody()) return 10;
    savedRecord = RecordOf(2000);
    if (StoreSaveFile(3)) return 11;            // the failure is reported
    if (fs::exists("save.dat.tmp")) return 12;  // and the half-done save cleared away
    return 0;
  });
  EXPECT_EQ(status, 0);
  const auto found = ReadBytes("save.dat");
  EXPECT_TRUE(std::equal(found.begin(), found.end(), before.begin(), before.end()));
}

// The game with the main loop's per-frame dispatch opened up.
class DrivenGame : public ShootGame {
 public:
  using GameFrame::RunScene;
};

TEST(InterruptedSave, UnwritableFolderLeavesTheGameRunningWithItsRanking) {
  TempDir dir("save-unwritable");
  const auto before = EncodeSaveRecord(RecordOf(1000));
  WriteBytes("save.dat", before);
  ::chmod(".", 0555);
  const int status = InChild([] {
    if (!DropToNobody()) return 10;
    platform::RecordingSession session;
    BuildSpeedScaleTable(16.67f);
    ClearSoundBank();
    auto game = std::make_unique<DrivenGame>();
    game->LoadResources();
    ReadSaveFile();
    auto frame = [&](int pad) {
      session.Clear();
      session.pad = pad;
      game->RunScene();
      frameCounter += 1;
      PresentFrame();
    };
    // A name entered after a game of 5000 points, on the ranking screen, then back to the title.
    game->scene = -1;
    game->ChangeScene(static_cast<int32_t>(Scene::kRanking));
    game->bgShown = 11;  // the ranking's own background, as the title's fade leaves it
    const std::array<int16_t, 8> name = {25, 0, 13, 3, 64, 64, 64, 64};
    game->InsertRankingEntry(name, 5000, 130);
    for (int i = 0; i < 40 && game->scene == static_cast<int32_t>(Scene::kRanking); ++i) {
      frame(i % 2 == 0 ? 0 : kPadButton2);
    }
    if (game->scene != static_cast<int32_t>(Scene::kTitle)) return 11;
    if (fs::exists("save.dat.tmp")) return 12;
    // The game goes on, and the ranking screen shows the entry from memory.
    for (int i = 0; i < 10; ++i) frame(0);
    game->ChangeScene(static_cast<int32_t>(Scene::kRanking));
    frame(0);
    if (savedRecord.rankScore[0] != 5000) return 13;
    const auto draws = session.Calls("DrawImage");
    int letters = 0;
    for (const auto& call : draws) {
      if (call.args.at(1) != 122) continue;  // rank 1's row
      for (int k = 0; k < 4; ++k) {
        if (call.args.at(0) == 88 + 26 * k && call.handle == game->rankingGlyphs[name[k]])
          letters++;
      }
    }
    return letters == 4 ? 0 : 14;
  });
  ::chmod(".", 0700);
  EXPECT_EQ(status, 0) << "10 no drop of rights, 11 stuck on the ranking, 12 temporary file left, "
                          "13 ranking lost, 14 entry not shown";
  const auto found = ReadBytes("save.dat");
  EXPECT_TRUE(std::equal(found.begin(), found.end(), before.begin(), before.end()));
}

}  // namespace
