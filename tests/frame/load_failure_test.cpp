// A failed load names its file and says why: a file that is not there or cannot be opened gets the
// system's words, one that opens but does not decode is called no picture or sound of the game.
#include "frame/load_failure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/recording/recording.h"
#include "support/temp_dir.h"

namespace {

// Each case calls FailLoad directly with a path and a group, so the reason it composes is checked
// without going through an image or sound load.
TEST(LoadFailure, NamesTheFileAndTheReason) {
  TempDir dir("load-failure");
  const std::string garbage = (dir.path() / "garbage.bmp").string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before FailLoad looks at it.
  std::ofstream(garbage) << "not a picture";
  const std::string missing = (dir.path() / "missing.bmp").string();
  struct Case {
    LoadFailureGroup group;
    std::string path;
    std::string reason;
  };
  // The garbage file appears under two groups, so the differing words can come only from the
  // group: a picture for kPlayer, a sound for kSounds. The missing path was never created, hence
  // the ENOENT text.
  const Case cases[] = {
      {LoadFailureGroup::kShell, missing, std::strerror(ENOENT)},
      {LoadFailureGroup::kPlayer, garbage, "not a picture the game can show"},
      {LoadFailureGroup::kSounds, garbage, "not a sound the game can play"},
  };
  for (const Case& c : cases) {
    try {
      FailLoad(c.group, c.path.c_str());
      // Reached only if FailLoad returns; it records the failure and lets the remaining cases run.
      ADD_FAILURE() << "nothing thrown";
    } catch (const LoadFailure& failure) {
      EXPECT_EQ(failure.group, c.group);
      EXPECT_EQ(failure.file, c.path);
      EXPECT_EQ(failure.reason, c.reason) << c.path;
      EXPECT_EQ(std::string(failure.what()), "cannot load " + c.path + ": " + c.reason);
    }
  }
}

TEST(LoadFailure, GroupsKeepTheGamesNumbers) {
  EXPECT_EQ(static_cast<int>(LoadFailureGroup::kPlayer), -1);
  EXPECT_EQ(static_cast<int>(LoadFailureGroup::kEnemies), -2);
  EXPECT_EQ(static_cast<int>(LoadFailureGroup::kEffects), -3);
  EXPECT_EQ(static_cast<int>(LoadFailureGroup::kShell), -4);
  EXPECT_EQ(static_cast<int>(LoadFailureGroup::kSounds), -5);
}

TEST(LoadFailure, AFailedPlatformLoadThrowsForItsGroup) {
  platform::RecordingSession session;
  // Only these two paths are made to fail. DATA/c.bmp is not listed, so its load must return a
  // handle other than -1.
  session.failingPaths = {"DATA/a.bmp", "DATA/b.wav"};
  EXPECT_THROW(LoadImageOrFail(LoadFailureGroup::kShell, "DATA/a.bmp"), LoadFailure);
  EXPECT_THROW(LoadSoundOrFail(LoadFailureGroup::kSounds, "DATA/b.wav", 3), LoadFailure);
  int32_t cells[2]{};
  EXPECT_THROW(LoadImageCellsOrFail(LoadFailureGroup::kEffects, "DATA/a.bmp", 2, 2, 1, 8, 8, cells),
               LoadFailure);
  EXPECT_NE(LoadImageOrFail(LoadFailureGroup::kShell, "DATA/c.bmp"), -1);
}

}  // namespace
