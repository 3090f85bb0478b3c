// Start-up loading: the shell's pictures and the 24 sounds in their fixed order, each sound in its
// sound-bank place with its base volume, and a missing file stopping the loading at once with its
// group's failure value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/load_failure.h"
#include "frame/sound_bank.h"
#include "platform/recording/recording.h"
#include "replays/replay_game.h"
#include "shell/shoot_game.h"

namespace {

// Each entry is the recorded operation, a space and the path, so a comparison checks the order and
// also whether a picture was loaded whole or cut into cells. LoadWithMissing searches for the
// first entry to find where the shell's loads begin.
const std::vector<std::string> kShellPictures = {
    "LoadImageFile DATA/GAMETITLE.bmp",      "LoadImageFile DATA/BG[TITLE].jpg",
    "LoadImageFile DATA/BG[RANKING].jpg",    "LoadImageFile DATA/BG[CONFIG].jpg",
    "LoadImageFile DATA/BG[QUIT].jpg",       "LoadImageFile DATA/menu.bmp",
    "LoadImageFile DATA/ranking_font.bmp",   "LoadImageFile DATA/config_font.bmp",
    "LoadImageFile DATA/not_install.bmp",    "LoadImageFile DATA/GAMECLEAR.bmp",
    "LoadImageFile DATA/GAMEOVER.bmp",       "LoadImageFile DATA/ranking.bmp",
    "LoadImageFile DATA/config.bmp",         "LoadImageFile DATA/enter_name.bmp",
    "LoadImageFile DATA/name_entry.bmp",     "LoadImageFile DATA/under.bmp",
    "LoadImageFile DATA/back_totitle.bmp",   "LoadImageFile DATA/target.bmp",
    "LoadImageFile DATA/items.bmp",          "LoadImageCells DATA/level_up.bmp",
    "LoadImageCells DATA/page.bmp",          "LoadImageFile DATA/breaking_them.bmp",
    "LoadImageCells DATA/ranking_graph.bmp", "LoadImageFile DATA/logo.bmp",
    "LoadImageFile DATA/BG[LV0].jpg",        "LoadImageFile DATA/BG[LV1].jpg",
    "LoadImageFile DATA/BG[LV2].jpg",        "LoadImageFile DATA/BG[LV3].jpg",
    "LoadImageFile DATA/BG[LV4].jpg",        "LoadImageFile DATA/BG[LV5].jpg",
    "LoadImageFile DATA/BG[LV6].jpg",        "LoadImageFile DATA/BG[LV7].jpg",
    "LoadImageFile DATA/BG[LV8].jpg",        "LoadImageFile DATA/BG[LV9].jpg",
    "LoadImageFile DATA/replays.bmp",        "LoadImageFile DATA/replays_keys.bmp",
    "LoadImageFile DATA/replay_badge.bmp",   "LoadImageCells DATA/replay_watch_keys.bmp",
};

struct SoundEntry {
  const char* path;
  int16_t storedVolume;  // 256 for music
};
// A row's position is its index in the sound bank, and the tests below use some indexes directly:
// 4 and 16 are both bom35.wav (volumes 235 and 96), 11 and 19 both shoot23_a.wav (17 and 255), and
// 23 is logo.wav. A row put in earlier shifts them.
const std::vector<SoundEntry> kSounds = {
    {"DATA/BGM_Title.mp3", 256},
    {"DATA/BGM_Battle[01-10].mp3", 256},
    {"DATA/BGM_Gameclear.mp3", 256},
    {"DATA/BGM_Gameover.mp3", 256},
    {"DATA/bom35.wav", 235},
    {"DATA/don18_c.wav", 8},
    {"DATA/gun11_r.wav", 15},
    {"DATA/hit_p07.wav", 20},
    {"DATA/power33.wav", 75},
    {"DATA/shoot22.wav", 15},
    {"DATA/weapon00.wav", 12},
    {"DATA/shoot23_a.wav", 17},
    {"DATA/pyoro65.wav", 5},
    {"DATA/mecha34.wav", 240},
    {"DATA/cursor12.wav", 120},
    {"DATA/_bom35.wav", 90},
    {"DATA/bom35.wav", 96},
    {"DATA/BGM_Battle[11-20].mp3", 256},
    {"DATA/power32.wav", 255},
    {"DATA/shoot23_a.wav", 255},
    {"DATA/BGM_Battle[21-ED].mp3", 256},
    {"DATA/cursor05.wav", 48},
    {"DATA/BGM_Nameentry.mp3", 256},
    {"DATA/logo.wav", 128},
};

// What start-up loading leaves behind: the failure thrown (none: no value) and the shell's loads,
// from the title picture on.
struct LoadOutcome {
  std::optional<LoadFailureGroup> thrown;
  std::string failedFile;
  // A load that fails is recorded too, so after a failure the last entry is the file that was
  // missing.
  std::vector<std::string> shellLoads;
};

// The sound bank is shared by the whole program and outlives the local game, so it is emptied
// before loading, not after: callers can still look at what this run registered.
LoadOutcome LoadWithMissing(platform::RecordingSession& session, const std::string& missing) {
  ClearSoundBank();
  // An empty name means that nothing is missing.
  if (!missing.empty()) session.failingPaths.insert(missing);
  ReplayGame game;
  LoadOutcome outcome;
  try {
    game.LoadResources();
  } catch (const LoadFailure& failure) {
    outcome.thrown = failure.group;
    outcome.failedFile = failure.file;
  }
  // Loads recorded before the title picture are left out. If that picture was never attempted, the
  // search gives the end and the list stays empty, which fails the caller's comparison.
  const auto first =
      std::find(session.loads.begin(), session.loads.end(), "LoadImageFile DATA/GAMETITLE.bmp");
  outcome.shellLoads.assign(first, session.loads.end());
  return outcome;
}

// Works on a copy of the picture list: 38 pictures, 24 sounds and the 2 late pictures make 64
// loads.
std::vector<std::string> ExpectedLoads() {
  std::vector<std::string> loads = kShellPictures;
  for (const SoundEntry& sound : kSounds)
    loads.push_back(std::string("LoadSoundFile ") + sound.path);
  // The hint fonts and the pause's pictures come last, so every earlier handle stays as it was.
  loads.push_back("LoadImageFile DATA/hint_font.bmp");
  loads.push_back("LoadImageFile DATA/pause.bmp");
  return loads;
}

TEST(LoadResources, LoadsShellPicturesThenSoundsInBankOrder) {
  platform::RecordingSession session;
  const LoadOutcome outcome = LoadWithMissing(session, "");
  EXPECT_FALSE(outcome.thrown.has_value());
  EXPECT_EQ(outcome.shellLoads, ExpectedLoads());

  // Stops the test on a wrong count, because the checks below index the bank up to 23.
  ASSERT_EQ(soundHandles.size(), kSounds.size());
  for (size_t i = 0; i < kSounds.size(); ++i) {
    EXPECT_EQ(soundVolumes[i], kSounds[i].storedVolume) << "index " << i;
  }
  // A file registered twice is two independent sounds.
  EXPECT_NE(soundHandles[4], soundHandles[16]);
  EXPECT_NE(soundHandles[11], soundHandles[19]);
  // Effects get their base volume at registration.
  bool logoVolumeSet = false;
  // The volume must have been set on the handle itself; the stored volume compared above would not
  // show that.
  for (const auto& call : session.Calls("SetSoundVolume")) {
    if (call.handle == soundHandles[23] && call.args.at(0) == 128) logoVolumeSet = true;
  }
  EXPECT_TRUE(logoVolumeSet);
  ClearSoundBank();
}

TEST(LoadResources, MissingFileStopsLoadingWithItsGroupsValue) {
  struct Case {
    std::string missing;
    // Written with its operation, as in the expected list, while the missing path is bare, as the
    // session and the failure hold it.
    std::string failingLoad;  // the last load attempted
    LoadFailureGroup thrown;
  };
  // pause.bmp loads after the sounds yet gives the shell's value, so the group does not follow
  // from the position. logo.wav has to stay last, since the bank count after the loop is what its
  // run left.
  const Case cases[] = {
      {"DATA/GAMETITLE.bmp", "LoadImageFile DATA/GAMETITLE.bmp", LoadFailureGroup::kShell},
      {"DATA/not_install.bmp", "LoadImageFile DATA/not_install.bmp", LoadFailureGroup::kShell},
      {"DATA/level_up.bmp", "LoadImageCells DATA/level_up.bmp", LoadFailureGroup::kShell},
      {"DATA/BG[LV9].jpg", "LoadImageFile DATA/BG[LV9].jpg", LoadFailureGroup::kShell},
      {"DATA/BGM_Title.mp3", "LoadSoundFile DATA/BGM_Title.mp3", LoadFailureGroup::kSounds},
      {"DATA/pause.bmp", "LoadImageFile DATA/pause.bmp", LoadFailureGroup::kShell},
      {"DATA/logo.wav", "LoadSoundFile DATA/logo.wav", LoadFailureGroup::kSounds},
  };
  const std::vector<std::string> all = ExpectedLoads();
  for (const Case& c : cases) {
    // A new session for each case, so that neither failing paths nor recorded loads carry over.
    platform::RecordingSession session;
    const LoadOutcome outcome = LoadWithMissing(session, c.missing);
    EXPECT_EQ(outcome.thrown, c.thrown) << c.missing;
    EXPECT_EQ(outcome.failedFile, c.missing) << "the failure names its file";
    // Everything before the failing file was loaded, nothing after it.
    const auto at = std::find(all.begin(), all.end(), c.failingLoad);
    ASSERT_NE(at, all.end());
    // The failing load itself is included: a missing title picture expects 1 entry, a missing
    // BGM_Title.mp3 expects 39, the 38 pictures and itself.
    const std::vector<std::string> expected(all.begin(), at + 1);
    EXPECT_EQ(outcome.shellLoads, expected) << c.missing;
  }
  // With logo.wav missing every other sound is already in the bank.
  EXPECT_EQ(soundHandles.size(), 23u);
  ClearSoundBank();
}

}  // namespace
