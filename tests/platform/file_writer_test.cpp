// The one writer of every file the player keeps. Each case sets up a folder as a player's might be
// (links, read-only or unreadable files, a folder that cannot be written, a disk that takes no
// more), writes as an ordinary user in a child process, and looks at what is left: the file meant
// holds the new bytes or its old ones whole, no temporary file stays, links stay links, and every
// write that kept nothing is said in one line naming the file and the reason.
#include "platform/files/file_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/as_player.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::WriteFileSafely;
using platform::WriteResult;
using Status = WriteResult::Status;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Child exit statuses: what the write returned.
constexpr int kWritten = 0, kInPlace = 1, kNotWritten = 2, kNoDrop = 10;

TEST(FileWriter, EveryKindOfTargetIsWrittenOrLeftWholeAndEachFailureIsSaid) {
  const std::string kOld = "old bytes of the player's file, longer than the new ones\n";
  const std::string kNew = "new bytes\n";
  const struct Case {
    const char* name;
    std::function<void()> setUp;  // in the test's folder; "file" is what the game writes
    int expected;                 // kWritten, kInPlace or kNotWritten
    const char* target;           // the file that must hold the new bytes (or keep its old ones)
    const char* said;             // words the line on standard error holds; null: nothing said
    const char* link = nullptr;           // a link that must still be one afterwards
    std::function<void()> limit = [] {};  // in the child, before writing
  } cases[] = {
      {"a new file", [] {}, kWritten, "file", nullptr},
      {"a file replaced whole, its permissions kept",
       [&] {
         Write("file", kOld);
         ::chmod("file", 0640);
         GiveToPlayer("file");
       },
       kWritten, "file", nullptr},
      {"a link to a file in another folder is written through",
       [&] {
         fs::create_directory("keep");
         ::chmod("keep", 0777);
         Write("keep/real", kOld);
         GiveToPlayer("keep/real");
         fs::create_symlink("keep/real", "file");
       },
       kWritten, "keep/real", nullptr, "file"},
      {"a link into a folder that is not there (a synced folder not mounted)",
       [] { fs::create_symlink("gone/real", "file"); }, kNotWritten, "gone/real",
       "gone does not exist", "file"},
      {"a read-only file, in a folder that would let it be replaced",
       [&] {
         Write("file", kOld);
         GiveToPlayer("file");
         ::chmod("file", 0444);
       },
       kNotWritten, "file", "cannot be written"},
      {"a file the game cannot read (it never saw it whole)",
       [&] {
         Write("file", kOld);
         GiveToPlayer("file");
         ::chmod("file", 0200);
       },
       kNotWritten, "file", "cannot be read"},
      {"a writable file in a folder that cannot be written is rewritten in place",
       [&] {
         Write("file", kOld);
         GiveToPlayer("file");
         ::chmod(".", 0555);
       },
       kInPlace, "file", "not atomically"},
      {"no file in a folder that cannot be written",
       [] { ::chmod(".", 0555); }, kNotWritten, "file", "cannot make a file"},
      {"a disk that takes no more keeps the old file whole",
       [&] {
         Write("file", kOld);
         GiveToPlayer("file");
       },
       kNotWritten, "file", "cannot write", nullptr,
       [] {
         ::signal(SIGXFSZ, SIG_IGN);
         const rlimit small{4, 4};
         ::setrlimit(RLIMIT_FSIZE, &small);
       }},
      {"a link loop", [] { fs::create_symlink("file", "file"); }, kNotWritten, "file", "loop",
       "file"},
      {"a folder where the file should be", [] { fs::create_directory("file"); }, kNotWritten,
       "file", "not a plain file"},
      {"a file named as the temporary files of older versions (a link) is neither followed nor "
       "removed",
       [&] {
         Write("elsewhere", kOld);
         fs::create_symlink("elsewhere", "file.tmp");
       },
       kWritten, "file", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("file-writer");
    ::chmod(".", 0777);  // the player's folder (nobody must be able to write it under root)
    c.setUp();
    std::vector<fs::path> before;
    for (const auto& entry : fs::recursive_directory_iterator(".")) before.push_back(entry.path());
    std::error_code error;  // a link loop has no status
    const bool existed = fs::exists(c.target, error);
    const ino_t inode = InodeOf(c.target);
    const auto mode = existed ? fs::status(c.target).permissions() : fs::perms::none;
    const std::string newBytes = kNew;
    const auto limit = c.limit;
    const ChildResult result = InChildCapturingErrors([&] {
      if (!DropToNobody()) return kNoDrop;
      limit();
      const WriteResult written = WriteFileSafely("file", newBytes);
      if (written.status == Status::kWritten) return kWritten;
      if (written.status == Status::kWrittenInPlace) return kInPlace;
      return written.reason.empty() ? 99 : kNotWritten;
    });
    ::chmod(".", 0700);
    EXPECT_EQ(result.status, c.expected) << "0 written, 1 in place, 2 not written, 10 no drop of "
                                            "rights, 99 not written without a reason";
    if (c.expected == kNotWritten) {
      if (existed && fs::is_regular_file(c.target, error)) {
        ::chmod(c.target, 0600);  // to read it back
        EXPECT_EQ(Read(c.target), kOld);
      }
    } else {
      EXPECT_EQ(Read(c.target), kNew);
      if (existed) {
        EXPECT_EQ(fs::status(c.target).permissions(), mode);
      }
      if (c.expected == kInPlace) {
        EXPECT_EQ(InodeOf(c.target), inode) << "replaced, not in place";
      }
    }
    if (c.link != nullptr) {
      EXPECT_TRUE(fs::is_symlink(c.link)) << c.link << " was replaced";
    }
    if (fs::exists("elsewhere")) {
      EXPECT_EQ(Read("elsewhere"), kOld) << "written through a link";
    }
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
      if (std::find(before.begin(), before.end(), entry.path()) != before.end()) continue;
      EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path() << " left behind";
    }
    if (c.said == nullptr) {
      EXPECT_EQ(result.errors, "");
    } else {
      EXPECT_EQ(Lines(result.errors), 1u) << result.errors;
      EXPECT_NE(result.errors.find(c.target), std::string::npos) << result.errors;
      EXPECT_NE(result.errors.find(c.said), std::string::npos) << result.errors;
    }
  }
}

// A file rewritten in place (its folder cannot be written) on a disk that takes fewer bytes than
// the new ones: the old bytes stay whole, and the write says it kept nothing.
TEST(FileWriter, InPlaceRewriteOnAFullDiskKeepsTheOldBytes) {
  TempDir dir("file-writer-full");
  ::chmod(".", 0777);
  const std::string kOld = "key_button1 = Retu\n";
  Write("file", kOld);
  GiveToPlayer("file");
  ::chmod(".", 0555);
  const ChildResult result = InChildCapturingErrors([&] {
    if (!DropToNobody()) return kNoDrop;
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit full{kOld.size(), kOld.size()};  // as many bytes as the file has, no more
    ::setrlimit(RLIMIT_FSIZE, &full);
    const WriteResult written = WriteFileSafely("file", "key_button1 = Return, Space\n");
    return written.status == Status::kNotWritten ? kNotWritten : kWritten;
  });
  ::chmod(".", 0700);
  EXPECT_EQ(result.status, kNotWritten) << result.errors;
  EXPECT_EQ(Read("file"), kOld) << "the old bytes were overwritten before the new ones fit";
  EXPECT_EQ(Lines(result.errors), 1u) << result.errors;
}

// Deleting a file the player chose (a replay): the name goes and nothing else; what the writer
// would leave alone stays, and every refusal is said naming the file.
TEST(FileWriter, DeletesOnlyTheChosenNameAndSaysWhyNot) {
  const struct Case {
    const char* name;
    std::function<void()> setUp;  // "file" is what the player deletes; "other" stands beside it
    bool deleted;
    const char* said;  // words the line on standard error holds when nothing was deleted
  } cases[] = {
      {"a plain file",
       [] {
         Write("file", "replay");
         GiveToPlayer("file");
       },
       true, nullptr},
      {"a link goes, the file it leads to stays",
       [] {
         Write("elsewhere", "kept");
         fs::create_symlink("elsewhere", "file");
       },
       true, nullptr},
      {"a read-only file",
       [] {
         Write("file", "replay");
         GiveToPlayer("file");
         ::chmod("file", 0444);
       },
       false, "read-only"},
      {"a folder", [] { fs::create_directory("file"); }, false, "not a plain file"},
      {"a file already gone", [] {}, false, "cannot look at it"},
      {"a folder that cannot be written",
       [] {
         Write("file", "replay");
         GiveToPlayer("file");
         ::chmod(".", 0555);
       },
       false, "cannot be deleted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("file-delete");
    ::chmod(".", 0777);
    Write("other", "another replay");
    c.setUp();
    const ChildResult result = InChildCapturingErrors([&] {
      if (!DropToNobody()) return kNoDrop;
      std::string reason;
      const bool deleted = platform::DeleteFileSafely("file", reason);
      return deleted ? 0 : reason.empty() ? 99 : 1;
    });
    ::chmod(".", 0700);
    std::error_code error;
    EXPECT_EQ(result.status, c.deleted ? 0 : 1);
    const bool wasThere = std::string(c.name) != "a file already gone";
    EXPECT_EQ(fs::exists(fs::symlink_status("file", error)), wasThere && !c.deleted);
    EXPECT_EQ(Read("other"), "another replay");
    if (fs::exists("elsewhere")) {
      EXPECT_EQ(Read("elsewhere"), "kept");
    }
    if (c.said == nullptr) {
      EXPECT_EQ(result.errors, "");
    } else {
      EXPECT_EQ(Lines(result.errors), 1u) << result.errors;
      EXPECT_NE(result.errors.find("file"), std::string::npos) << result.errors;
      EXPECT_NE(result.errors.find(c.said), std::string::npos) << result.errors;
    }
  }
}

}  // namespace
