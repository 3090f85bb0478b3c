// The replays screen: R on the title fades to it and X fades back to a title that behaves as
// before; the list from a folder of made-up replays (newest first, its fields, ranked games in
// gold, unreadable files greyed and never opened, an empty folder, scrolling past ten rows).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/key_hints.h"
#include "frame/version.h"
#include "platform/files/file_writer.h"
#include "replays/replay_file.h"
#include "replays/replay_folder.h"
#include "shell_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Texts drawn in the frame, in order, with their colour.
struct DrawnText {
  std::string text;
  uint32_t colour;
};
std::vector<DrawnText> Texts(const std::vector<platform::RecordedCall>& calls) {
  std::vector<DrawnText> texts;
  for (const auto& call : calls) {
    if (call.op == "DrawTextWithFont") texts.push_back({call.text, uint32_t(call.args.at(2))});
  }
  return texts;
}
bool Drew(const std::vector<DrawnText>& texts, const std::string& text) {
  return std::any_of(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text == text; });
}
const DrawnText* Find(const std::vector<DrawnText>& texts, const std::string& text) {
  for (const auto& t : texts) {
    if (t.text == text) return &t;
  }
  return nullptr;
}

// A short replay that ended at the given time with the given score.
void MakeReplay(const std::string& name, uint64_t endedAt, uint32_t score, ReplayEnding ending,
                const std::string& version = kGameVersion) {
  Replay r;
  r.gameVersion = version;
  r.recordedAt = endedAt;
  r.finalScore = score;
  r.ending = ending;
  r.actionButtons = {16, 32, 64};
  r.frameCount = 3;
  for (int f = 0; f < 3; ++f) {
    r.pads.Append(0);
    r.clockSteps.Append(f == 0 ? 0 : 20000);  // 40 seconds in all
  }
  ASSERT_TRUE(platform::WriteFileSafely("replays/" + name, EncodeReplay(r)));
}

class ReplayScreenTest : public ShellTest {
 protected:
  TempDir dir{"replay-screen"};

  // From the title's prompt: R, then the fade, until the screen runs.
  void OpenFromTitle() {
    Enter(Scene::kTitle);
    Frame(0);
    session.replaysDown = true;
    Frame(0);
    session.replaysDown = false;
    ASSERT_EQ(game.title.state, 6);
    for (int f = 0; f < 40 && game.scene != int32_t(Scene::kReplays); ++f) Frame(0);
    ASSERT_EQ(game.scene, int32_t(Scene::kReplays));
  }
};

TEST_F(ReplayScreenTest, RFromTheTitleAndXBackLeaveTheTitleAsItWas) {
  // A held R does nothing until it has been released, as every title key.
  Enter(Scene::kTitle);
  session.replaysDown = true;
  for (int f = 0; f < 5; ++f) Frame(0);
  EXPECT_EQ(game.title.state, 4);
  session.replaysDown = false;

  // From the prompt and from the menu alike; the fade takes the ranking's picture.
  for (int16_t from : {4, 5}) {
    SCOPED_TRACE(from);
    Enter(Scene::kTitle);
    game.title.state = from;
    Frame(0);
    session.replaysDown = true;
    EXPECT_EQ(Started(Frame(0)), std::vector<int>{13});
    session.replaysDown = false;
    int frames = 0;
    while (game.scene == int32_t(Scene::kTitle) && frames < 40) {
      Frame(0);
      ++frames;
    }
    EXPECT_EQ(frames, 18) << "17 frames of fade, then the switch";
    EXPECT_EQ(game.scene, int32_t(Scene::kReplays));
    EXPECT_EQ(game.bgShown, 11);

    // X fades back as the ranking does; the title starts again from its prompt and its
    // background, and starts a game as always.
    const auto framesToTitle = [&](Scene from) {
      Frame(0);
      EXPECT_EQ(Started(Frame(kPadButton2)), std::vector<int>{13});
      int n = 0;
      while (game.scene == int32_t(from) && n < 40) {
        Frame(0);
        ++n;
      }
      return n;
    };
    const int fromList = framesToTitle(Scene::kReplays);
    ASSERT_EQ(game.scene, int32_t(Scene::kTitle));
    Enter(Scene::kRanking);
    game.bgShown = game.bgTarget = 11;
    EXPECT_EQ(fromList, framesToTitle(Scene::kRanking));
    Enter(Scene::kReplays);
    Frame(0);
    framesToTitle(Scene::kReplays);
    ASSERT_EQ(game.scene, int32_t(Scene::kTitle));
    EXPECT_EQ(game.title.state, 4);
    EXPECT_EQ(game.bgShown, 10);
    EXPECT_EQ(game.bgTarget, 10);
    Frame(kPadButton1);
    Frame(0);
    Frame(kPadButton1);
    EXPECT_EQ(game.title.state, 5);
    Frame(0);
    Frame(kPadButton1);
    EXPECT_EQ(game.scene, int32_t(Scene::kPlay));
  }
}

TEST_F(ReplayScreenTest, AnEmptyFolderSaysSo) {
  OpenFromTitle();
  const auto texts = Texts(Frame(0));
  EXPECT_TRUE(Drew(texts, "NO REPLAYS YET"));
  // Z on nothing opens nothing.
  Frame(kPadButton1);
  EXPECT_FALSE(game.replays.ToWatch().has_value());
}

TEST_F(ReplayScreenTest, ListsNewestFirstScrollsAndNeverOpensAnUnreadableFile) {
  fs::create_directories("replays");
  // Twelve games, ended an hour apart, the score telling their age: 1000 the newest.
  for (int k = 0; k < 12; ++k) {
    MakeReplay("game" + std::to_string(k) + ".zrp", 1765800000 - 3600ull * k, 1000 + k,
               k == 1 ? ReplayEnding::kEnteredRanking : ReplayEnding::kGameOver);
  }
  std::ofstream("replays/broken.zrp") << "ZRPL garbage";
  fs::last_write_time("replays/broken.zrp", fs::file_time_type::clock::now());
  OpenFromTitle();

  auto texts = Texts(Frame(0));
  // The broken file is the newest by its time of last write: first, greyed, with its reason.
  const DrawnText* broken = Find(texts, "broken.zrp");
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->colour, MakeColor(120, 124, 140));
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const DrawnText& t) {
    return t.text.rfind("unknown replay format version", 0) == 0;
  }));
  // Then nine of the twelve, newest first; the ranked one in gold.
  std::vector<std::string> scores;
  for (const auto& t : texts) {
    if (t.text.size() == 4 && t.text[0] == '1' && t.text[1] == '0') scores.push_back(t.text);
  }
  EXPECT_EQ(scores, (std::vector<std::string>{"1000", "1001", "1002", "1003", "1004", "1005",
                                              "1006", "1007", "1008"}));
  EXPECT_EQ(Find(texts, "1001")->colour, MakeColor(255, 214, 96));
  EXPECT_EQ(Find(texts, "1000")->colour, MakeColor(236, 242, 255));
  EXPECT_TRUE(Drew(texts, "RANKED"));
  EXPECT_TRUE(Drew(texts, "GAME OVER"));
  EXPECT_TRUE(Drew(texts, "0:40"));
  EXPECT_TRUE(Drew(texts, "12 REPLAYS   (1 FILE CANNOT BE WATCHED)"));

  // Z on the broken file opens nothing.
  Frame(kPadButton1);
  EXPECT_FALSE(game.replays.ToWatch().has_value());

  // Down past the tenth row scrolls: the rows shown move on by one, the up arrow shows.
  const auto arrows = [&](const std::vector<platform::RecordedCall>& calls) {
    return std::make_pair(DrawsOf(calls, game.ranking.pageCells[0]).size(),
                          DrawsOf(calls, game.ranking.pageCells[1]).size());
  };
  EXPECT_EQ(arrows(Frame(0)), std::make_pair(size_t(0), size_t(1)));
  for (int k = 0; k < 10; ++k) {
    Frame(kPadDown);
    Frame(0);
  }
  EXPECT_EQ(game.replayScreen.cursor, 10);
  EXPECT_EQ(game.replayScreen.top, 1);
  const auto calls = Frame(0);
  texts = Texts(calls);
  EXPECT_FALSE(Drew(texts, "broken.zrp"));
  EXPECT_TRUE(Drew(texts, "1009"));
  EXPECT_EQ(arrows(calls), std::make_pair(size_t(1), size_t(1)));
  // Right turns a page, and stops at the last entry.
  Frame(kPadRight);
  Frame(0);
  EXPECT_EQ(game.replayScreen.cursor, 12);
  EXPECT_EQ(game.replayScreen.top, 3);
  EXPECT_EQ(arrows(Frame(0)), std::make_pair(size_t(1), size_t(0)));

  // Z on a readable replay starts watching it with the next frame.
  Frame(kPadButton1);
  ASSERT_TRUE(game.replays.ToWatch().has_value());
  EXPECT_EQ(game.replays.ToWatch()->finalScore, 1011u);
  EXPECT_EQ(game.replayScreen.lastWatched, "replays/game11.zrp");
}

// A replay another version recorded says which, in gold at the foot of the list while it is pointed
// at, before it is watched; this version's own replays say nothing there.
TEST_F(ReplayScreenTest, AReplayOfAnotherVersionSaysWhichWhilePointedAt) {
  fs::create_directories("replays");
  MakeReplay("older-version.zrp", 1765800000, 1000, ReplayEnding::kGameOver, "0.9.0");
  MakeReplay("this-version.zrp", 1765800000 - 3600, 1001, ReplayEnding::kGameOver);
  OpenFromTitle();
  const std::string notice = std::string("This replay was recorded by version 0.9.0 (this is ") +
                             kGameVersion + "): it may not play as recorded.";
  auto texts = Texts(Frame(0));
  const DrawnText* said = Find(texts, notice);
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(said->colour, MakeColor(255, 214, 96));

  Frame(kPadDown);
  texts = Texts(Frame(0));
  ASSERT_EQ(game.replayScreen.cursor, 1);
  EXPECT_TRUE(Drew(texts, "1001"));
  EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const DrawnText& t) {
    return t.text.starts_with("This replay was");
  }));
}

// A jump lands in step with the music: the piece of the frame landed on plays from where it is in
// that frame (play's music starts with the replay's first frame).
TEST_F(ShellTest, AJumpLandsInStepWithTheMusic) {
  std::string error;
  auto replay =
      ReadReplayFile(ZANDRELLE_SOURCE_DIR "/tests/replays/level1-60hz-name-entry.zrp", error);
  ASSERT_TRUE(replay) << error;
  game.PlayReplay(std::move(*replay), true);
  ASSERT_TRUE(game.replays.StartPlaying(game));
  for (const uint32_t to : {1200u, 600u, 2400u}) {
    session.Clear();
    game.replays.SeekTo(game, to);
    const auto moved = session.Calls("SetMusicPosition");
    ASSERT_EQ(moved.size(), 1u) << to;
    EXPECT_EQ(moved[0].handle, currentMusic);
    EXPECT_NEAR(moved[0].args[0], double(game.replays.MillisAt(to)), 50) << to;
  }
}

// The count is of the replays that can be watched; files that cannot are counted apart.
TEST_F(ReplayScreenTest, CountsWhatCanBeWatchedAndTheOtherFilesApart) {
  struct Case {
    int readable, broken;
    std::string words;
  };
  const std::vector<Case> cases = {
      {2, 3, "2 REPLAYS   (3 FILES CANNOT BE WATCHED)"},
      {1, 0, "1 REPLAY"},
      {5, 0, "5 REPLAYS"},
      {0, 1, "0 REPLAYS   (1 FILE CANNOT BE WATCHED)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    fs::remove_all("replays");
    fs::create_directories("replays");
    for (int k = 0; k < c.readable; ++k) {
      MakeReplay("game" + std::to_string(k) + ".zrp", 1765800000 - 60ull * k, 100 + k,
                 ReplayEnding::kGameOver);
    }
    // Damaged in different ways: a wrong version, cut short, not a replay at all.
    const char* damaged[] = {"ZRPL garbage", "ZRP", "hello"};
    for (int k = 0; k < c.broken; ++k) {
      std::ofstream("replays/broken" + std::to_string(k) + ".zrp") << damaged[k % 3];
    }
    Enter(Scene::kReplays);
    const auto texts = Texts(Frame(0));
    EXPECT_TRUE(Drew(texts, c.words));
  }
}

// While Tab is held over a watched replay, a mark beside the REPLAY badge says how fast it runs.
TEST_F(ShellTest, FastForwardShowsItsMark) {
  std::string error;
  auto replay =
      ReadReplayFile(ZANDRELLE_SOURCE_DIR "/tests/replays/level1-60hz-name-entry.zrp", error);
  ASSERT_TRUE(replay) << error;
  replay->gameVersion = kGameVersion;  // no line naming another version beside the mark
  CutHintFonts(session.MakeImage(sheet::kHintSheetWidth, sheet::kHintSheetHeight));
  game.replays.recordGames = false;
  game.PlayReplay(std::move(*replay), true);
  ASSERT_TRUE(game.replays.StartPlaying(game));
  const auto markWords = [&](bool tab) {
    session.tabDown = tab;
    game.replays.BeginFrame(game);
    session.Clear();
    game.DrawReplayMarks();
    std::string words;
    for (const auto& call : session.Calls("DrawImage")) {
      if (const char glyph = HintGlyphCharacter(call.handle)) words += glyph;
    }
    EXPECT_EQ(DrawsOf(session.calls, game.replayScreen.badgeImage).size(), 1u);
    return words;
  };
  EXPECT_EQ(markWords(false), "");
  EXPECT_EQ(markWords(true), "4X");
  EXPECT_TRUE(game.replays.FastForwarding());
  EXPECT_EQ(markWords(false), "") << "gone as soon as Tab is let go";
}

// Delete asks before a replay is deleted (twice for a ranked game's): X keeps it, Z deletes it
// from the folder and the list; a delete that fails leaves the entry and says why. A held Delete
// asks once, and the third button, which sends a replay elsewhere, deletes nothing.
TEST_F(ReplayScreenTest, DeletesTheChosenReplayAfterAskingAndSaysAFailure) {
  fs::create_directories("replays");
  MakeReplay("c.zrp", 1765800300, 300, ReplayEnding::kGameOver);
  MakeReplay("b.zrp", 1765800200, 200, ReplayEnding::kEnteredRanking);
  MakeReplay("a.zrp", 1765800100, 100, ReplayEnding::kGameOver);
  Enter(Scene::kReplays);
  const auto press = [&](int pad) {
    Frame(0);
    return Texts(Frame(pad));
  };
  const auto pressDelete = [&] {
    Frame(0);
    session.deleteDown = true;
    const auto texts = Texts(Frame(0));
    session.deleteDown = false;
    return texts;
  };
  EXPECT_FALSE(Drew(press(kPadButton3), "DELETE THIS REPLAY?"));
  // X on the question keeps the file; Delete, held all the while, does not ask again.
  Frame(0);
  session.deleteDown = true;
  EXPECT_TRUE(Drew(Texts(Frame(0)), "DELETE THIS REPLAY?"));
  EXPECT_FALSE(Drew(press(kPadButton2), "DELETE THIS REPLAY?"));
  EXPECT_EQ(game.scene, int32_t(Scene::kReplays)) << "X answered the question, not the screen";
  for (int f = 0; f < 3; ++f) EXPECT_FALSE(Drew(Texts(Frame(0)), "DELETE THIS REPLAY?"));
  session.deleteDown = false;
  EXPECT_TRUE(fs::exists("replays/c.zrp"));
  // Z deletes a game-over replay at once.
  pressDelete();
  press(kPadButton1);
  EXPECT_FALSE(fs::exists("replays/c.zrp"));
  EXPECT_TRUE(Drew(Texts(Frame(0)), "2 REPLAYS"));
  // A ranked game's replay is asked about again.
  ASSERT_EQ(game.replayScreen.entries[size_t(game.replayScreen.cursor)].fileName, "b.zrp");
  pressDelete();
  EXPECT_TRUE(Drew(press(kPadButton1), "DELETE IT ALL THE SAME?"));
  EXPECT_TRUE(fs::exists("replays/b.zrp"));
  press(kPadButton1);
  EXPECT_FALSE(fs::exists("replays/b.zrp"));
  // Gone from under the screen: the delete fails, the entry stays and the screen says why.
  fs::remove("replays/a.zrp");
  pressDelete();
  press(kPadButton1);
  const auto texts = Texts(Frame(0));
  const auto said = std::find_if(texts.begin(), texts.end(), [](const DrawnText& t) {
    return t.text.rfind("COULD NOT DELETE a.zrp: ", 0) == 0;
  });
  ASSERT_NE(said, texts.end());
  EXPECT_EQ(said->colour, MakeColor(255, 112, 96));
  EXPECT_TRUE(Drew(texts, "1 REPLAY"));
}

}  // namespace
