// The ranking: where a new entry goes, scrolling with its arrows and sounds, the rows drawn from a
// (possibly damaged) stored ranking, and the way back through the fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "records/save_file.h"
#include "support/menu_fixture.h"

namespace {

std::array<int16_t, 8> Name(int16_t code) {
  std::array<int16_t, 8> name;
  name.fill(code);
  return name;
}

// Resets the whole record first, so nothing from an earlier test survives. The values of top take
// the highest places and rest fills those after them, so an empty top gives equal scores
// throughout. The first loop does not check its index: top must not hold more than kRankingEntries
// values.
void FillScores(std::initializer_list<uint32_t> top, uint32_t rest) {
  savedRecord = SaveRecord{};
  size_t e = 0;
  for (uint32_t s : top) savedRecord.rankScore[e++] = s;
  for (; e < kRankingEntries; ++e) savedRecord.rankScore[e] = rest;
  for (auto& name : savedRecord.rankName) name.fill(kBlankGlyph);
  savedRecord.rankGrade.fill(124);
}

TEST(InsertRankingEntry, PositionsAndTies) {
  struct Case {
    const char* what;
    std::vector<uint32_t> scores;  // descending, 20 values
    uint32_t score;
    int expected;
  };
  std::vector<uint32_t> equal(20, 1000);
  std::vector<uint32_t> falling;
  // Entry e holds 2000 - 100 * e, so entry 5 is 1500, entry 18 is 200 and entry 19 is 100. A score
  // of 150 therefore belongs at 19 and pushes out the 100, while 1500 ties with entry 5 and must
  // land above it.
  for (int e = 0; e < 20; ++e) falling.push_back(2000 - 100 * e);  // 2000 ... 100
  const Case cases[] = {
      {"equal to all twenty goes first", equal, 1000, 0},
      {"above all goes first", falling, 5000, 0},
      {"between 18 and 19 goes to 19", falling, 150, 19},
      {"equal to entry 5 goes above it", falling, 1500, 5},
  };
  for (const Case& c : cases) {
    MenuFixture f;
    savedRecord = SaveRecord{};
    for (int e = 0; e < 20; ++e) {
      savedRecord.rankScore[e] = c.scores[e];
      // Each old name carries its original place, which lets the checks below follow the entries
      // even when all scores are equal.
      savedRecord.rankName[e].fill(static_cast<uint16_t>(e));
    }
    f.game->InsertRankingEntry(Name(7), c.score, 130);
    EXPECT_EQ(savedRecord.rankScore[c.expected], c.score) << c.what;
    EXPECT_EQ(savedRecord.rankName[c.expected][0], 7) << c.what;
    EXPECT_EQ(savedRecord.rankGrade[c.expected], 130) << c.what;
    // Everything below moved down one place with all three fields; old entry 19 is gone.
    for (int e = c.expected + 1; e < 20; ++e) {
      EXPECT_EQ(savedRecord.rankName[e][0], e - 1) << c.what;
      EXPECT_EQ(savedRecord.rankScore[e], c.scores[e - 1]) << c.what;
    }
  }
}

TEST(RankingScreen, ArrowsByPageAndScrollingSounds) {
  MenuFixture f;
  FillScores({}, 0);
  ShootGame& g = *f.game;
  g.EnterTitle();
  g.inputRepeat = 2;
  f.Frame(&ShootGame::RankingScene, 0);
  EXPECT_TRUE(f.Draws(300).empty()) << "page 0 has no up arrow";
  EXPECT_EQ(f.Draws(301).size(), 1u);

  // Down alone scrolls one entry per press, with the cursor sound.
  for (int press = 0; press < 12; ++press) {
    // The empty frame after each press releases the key, so the next one counts as a new press.
    // Ten presses reach page 10, where the ten rows show the last of the twenty entries; the
    // eleventh and twelfth must change nothing.
    f.Frame(&ShootGame::RankingScene, kPadDown);
    f.Frame(&ShootGame::RankingScene, 0);
  }
  EXPECT_EQ(g.ranking.page, 10);
  EXPECT_EQ(f.EffectsPlayed().size(), 10u) << "down at page 10 plays nothing";
  f.session.Clear();
  f.Frame(&ShootGame::RankingScene, 0);
  EXPECT_EQ(f.Draws(300).size(), 1u);
  EXPECT_TRUE(f.Draws(301).empty()) << "page 10 has no down arrow";
  // Ranks 11-20 are shown: labels 114 ... 123.
  EXPECT_EQ(f.Draws(kRankingGlyphBase + 114).size(), 1u);
  EXPECT_EQ(f.Draws(kRankingGlyphBase + 123).size(), 1u);
  EXPECT_TRUE(f.Draws(kRankingGlyphBase + 104).empty());

  // Up held together with a button does not scroll.
  f.Frame(&ShootGame::RankingScene, kPadUp | kPadButton1);
  f.Frame(&ShootGame::RankingScene, 0);
  EXPECT_EQ(g.ranking.page, 10);
}

TEST(RankingScreen, RowsShowScoresGradesAndDamagedCodesSafely) {
  MenuFixture f;
  FillScores({0}, 0);
  savedRecord.rankGrade[0] = 138;
  savedRecord.rankGrade[1] = 130;
  savedRecord.rankGrade[2] = 60000;   // damaged: no grade glyph at all
  savedRecord.rankName[3][0] = 9999;  // damaged: shows as a blank
  f.game->EnterTitle();
  f.Frame(&ShootGame::RankingScene, 0);
  const auto zeros = f.Draws(kRankingGlyphBase + 52);
  EXPECT_EQ(zeros.size(), 70u) << "seven 0 glyphs in each of ten rows";
  const auto wide = f.Draws(kRankingGlyphBase + 138);
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0].args[0], 508);
  const auto grade = f.Draws(kRankingGlyphBase + 130);
  ASSERT_EQ(grade.size(), 1u);
  EXPECT_EQ(grade[0].args[0], 524) << "other grades sit 16 pixels further right";
  // Ten rows, less row 0 with 138, row 1 with 130 and row 2 with its damaged code, leave seven
  // with the 124 that FillScores gave them.
  EXPECT_EQ(f.Draws(kRankingGlyphBase + 124).size(), 7u) << "rows 3-9, not the damaged row 2";
  // Ten rows of eight codes make 80, so the damaged code has to be replaced by a blank and not
  // skipped.
  EXPECT_EQ(f.Draws(kRankingGlyphBase + 64).size(), 80u) << "every name code blank, damaged too";
}

TEST(RankingScreen, BackDuringTheFadeOnlyPlaysTheSoundAgain) {
  MenuFixture f;
  FillScores({}, 0);
  ShootGame& g = *f.game;
  g.EnterTitle();
  g.inputRepeat = 2;
  g.scene = 3;
  g.bgShown = 11;  // the title's fade left the ranking picture shown
  f.Frame(&ShootGame::RankingScene, kPadButton2);
  EXPECT_EQ(g.bgTarget, 10);
  // A frame without buttons separates the two presses and lets the fade move. The alpha is read
  // before the second press, so a fade restarted by that press would show up as a value that
  // failed to grow.
  f.Frame(&ShootGame::RankingScene, 0);
  const int16_t fadeBefore = g.bgFadeAlpha;
  f.Frame(&ShootGame::RankingScene, kPadButton2);
  EXPECT_EQ(g.bgTarget, 10);
  EXPECT_EQ(g.scene, 3);
  EXPECT_GT(g.bgFadeAlpha, fadeBefore) << "the fade runs on";
  const auto played = f.EffectsPlayed();
  EXPECT_EQ(std::count(played.begin(), played.end(), 13), 2);
}

}  // namespace
