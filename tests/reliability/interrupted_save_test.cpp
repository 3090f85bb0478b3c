// Saving never loses a ranking: a save killed at any moment leaves save.dat either as it was or as
// the new record, whole; a folder that cannot be written leaves the game running with the new
// ranking in memory. A save.dat that cannot be replaced is treated as its owner meant it: a
// read-only one is left alone, a writable one is rewritten in place, a link is written through.
// The cases that need rights run the saving in a child process as an ordinary user (nobody, when
// the tests run as root) and look at the folder afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "platform/recording/recording.h"
#include "records/save_file.h"
#include "shell/shoot_game.h"
#include "support/as_player.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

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
        StoreSaveFile(SaveScope::kRanking);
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

ino_t InodeOf(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0 ? info.st_ino : 0;
}

TEST(UnreplaceableSave, ReadOnlySaveDatIsLeftAsItIsAndThatIsSaidOnce) {
  TempDir dir("save-read-only");
  const auto before = EncodeSaveRecord(RecordOf(1000));
  WriteBytes("save.dat", before);
  ASSERT_TRUE(GiveToPlayer("save.dat"));
  ::chmod("save.dat", 0444);
  ::chmod(".", 0777);  // the folder would let a new file take its place
  const auto result = InChildCapturingErrors([] {
    if (!DropToNobody()) return 10;
    savedRecord = RecordOf(2000);
    if (StoreSaveFile(SaveScope::kRanking) || StoreSaveFile(SaveScope::kRankingAndSettings))
      return 11;  // both saves report that nothing was written
    return fs::exists("save.dat.tmp") ? 12 : 0;
  });
  EXPECT_EQ(result.status, 0)
      << "10 no drop of rights, 11 a save reported success, 12 temporary file left";
  const auto found = ReadBytes("save.dat");
  EXPECT_TRUE(std::equal(found.begin(), found.end(), before.begin(), before.end()));
  EXPECT_EQ(fs::status("save.dat").permissions(), fs::perms(0444)) << "save.dat was replaced";
  EXPECT_EQ(Lines(result.errors), 1u) << result.errors;
  EXPECT_NE(result.errors.find("save.dat"), std::string::npos) << result.errors;
}

// A save.dat the player may write, in a folder that does not let it be replaced: the folder itself
// is read-only, or it is a shared sticky folder where the file belongs to someone else.
TEST(UnreplaceableSave, WritableSaveDatThatCannotBeReplacedIsRewrittenInPlace) {
  const struct {
    const char* name;
    mode_t folderMode;
    bool playersFile;
    bool needsRoot;
  } cases[] = {
      {"read-only folder", 0555, true, false},
      {"sticky folder, another user's file open to all", 01777, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && ::geteuid() != 0) continue;  // only root can hand save.dat to another owner
    TempDir dir("save-in-place");
    // A longer file than the record: what is left of it past the 456 bytes goes.
    std::ofstream("save.dat", std::ios::binary) << std::string(600, 'x');
    if (c.playersFile) {
      ASSERT_TRUE(GiveToPlayer("save.dat"));
    }
    ::chmod("save.dat", c.playersFile ? 0644 : 0666);
    const ino_t inode = InodeOf("save.dat");
    ::chmod(".", c.folderMode);
    const auto result = InChildCapturingErrors([] {
      if (!DropToNobody()) return 10;
      savedRecord = RecordOf(2000);
      if (!StoreSaveFile(SaveScope::kRanking)) return 11;
      savedRecord = RecordOf(3000);
      if (!StoreSaveFile(SaveScope::kRanking)) return 12;
      return fs::exists("save.dat.tmp") ? 13 : 0;
    });
    ::chmod(".", 0700);
    EXPECT_EQ(result.status, 0)
        << "10 no drop of rights, 11 and 12 a save failed, 13 temporary file left";
    const auto expected = EncodeSaveRecord(RecordOf(3000));
    const auto found = ReadBytes("save.dat");
    EXPECT_TRUE(std::equal(found.begin(), found.end(), expected.begin(), expected.end()))
        << "save.dat holds " << found.size() << " bytes of no new record";
    EXPECT_EQ(InodeOf("save.dat"), inode) << "save.dat was replaced, not rewritten";
    EXPECT_EQ(Lines(result.errors), 1u) << result.errors;
    EXPECT_NE(result.errors.find("not atomically"), std::string::npos) << result.errors;
  }
}

TEST(UnreplaceableSave, LinkedSaveDatIsWrittenThroughItsLink) {
  // Each case: the links from save.dat on, and the file they lead to (made by the save when it
  // does not exist yet).
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> what it points at
    std::string target;
    bool targetExists;
  } cases[] = {
      {"relative link into a folder", {{"save.dat", "keep/save.dat"}}, "keep/save.dat", true},
      {"link to a link",
       {{"save.dat", "first"}, {"first", "keep/real.dat"}},
       "keep/real.dat",
       true},
      {"absolute link", {{"save.dat", "ABS/keep/other.dat"}}, "keep/other.dat", true},
      {"link to a file not made yet", {{"save.dat", "keep/new.dat"}}, "keep/new.dat", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("save-linked");
    fs::create_directory("keep");
    if (c.targetExists) WriteBytes(c.target.c_str(), EncodeSaveRecord(RecordOf(1000)));
    for (auto [link, to] : c.links) {
      if (to.starts_with("ABS/")) to = (dir.path() / to.substr(4)).string();
      fs::create_symlink(to, link);
    }
    ReadSaveFile();  // as the game does at start-up
    savedRecord = RecordOf(2000);
    EXPECT_TRUE(StoreSaveFile(SaveScope::kRanking));
    for (const auto& [link, to] : c.links)
      EXPECT_TRUE(fs::is_symlink(link)) << link << " was replaced";
    const auto expected = EncodeSaveRecord(RecordOf(2000));
    const auto found = ReadBytes(c.target.c_str());
    EXPECT_TRUE(std::equal(found.begin(), found.end(), expected.begin(), expected.end()))
        << c.target << " holds " << found.size() << " bytes of no new record";
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
      EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path() << " left behind";
    }
  }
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
  ::chmod("save.dat", 0444);  // a writable one would be rewritten in place
  ::chmod(".", 0555);
  const auto result = InChildCapturingErrors([] {
    if (!DropToNobody()) return 10;
    platform::RecordingSession session;
    std::vector<std::string> notices;
    BuildSpeedScaleTable(16.67f);
    ClearSoundBank();
    auto game = std::make_unique<DrivenGame>();
    game->LoadResources();
    ReadSaveFile();
    auto frame = [&](int pad) {
      for (const auto& call : session.Calls("ShowNotice")) notices.push_back(call.text);
      session.Clear();
      session.pad = pad;
      game->RunScene();
      frameCounter += 1;
      PresentFrame();
    };
    // A name entered after a game of 5000 points, on the ranking screen, then back to the title.
    game->scene = -1;
    game->ChangeScene(Scene::kRanking);
    game->bgShown = 11;  // the ranking's own background, as the title's fade leaves it
    const std::array<int16_t, 8> name = {25, 0, 13, 3, 64, 64, 64, 64};
    game->InsertRankingEntry(name, 5000, 130);
    for (int i = 0; i < 40 && game->scene == static_cast<int32_t>(Scene::kRanking); ++i) {
      frame(i % 2 == 0 ? 0 : kPadButton2);
    }
    if (game->scene != static_cast<int32_t>(Scene::kTitle)) return 11;
    if (fs::exists("save.dat.tmp")) return 12;
    // The window says once that the ranking was not kept.
    frame(0);
    if (notices.size() != 1 || notices[0].find("ranking") == std::string::npos) return 15;
    // The game goes on, and the ranking screen shows the entry from memory.
    for (int i = 0; i < 10; ++i) frame(0);
    game->ChangeScene(Scene::kRanking);
    frame(0);
    if (savedRecord.rankScore[0] != 5000) return 13;
    const auto draws = session.Calls("DrawImage");
    int letters = 0;
    for (const auto& call : draws) {
      if (call.args.at(1) != 122) continue;  // rank 1's row
      for (int k = 0; k < 4; ++k) {
        if (call.args.at(0) == 88 + 26 * k && call.handle == game->rankingFont.glyphs[name[k]])
          letters++;
      }
    }
    return letters == 4 ? 0 : 14;
  });
  ::chmod(".", 0700);
  EXPECT_EQ(result.status, 0)
      << "10 no drop of rights, 11 stuck on the ranking, 12 temporary file left, 13 ranking lost, "
         "14 entry not shown, 15 no notice that the ranking was not kept";
  EXPECT_EQ(Lines(result.errors), 1u) << result.errors;
  EXPECT_NE(result.errors.find("save.dat"), std::string::npos) << result.errors;
  const auto found = ReadBytes("save.dat");
  EXPECT_TRUE(std::equal(found.begin(), found.end(), before.begin(), before.end()));
}

}  // namespace
