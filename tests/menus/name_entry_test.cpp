// Name entry: the eight-character limit, delete and end keys, refusal of an all-blank name, and
// the keyboard cursor with its repeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/key_hints.h"
#include "frame/sound_bank.h"
#include "records/save_file.h"
#include "support/menu_fixture.h"

namespace {

// Starts each test on the name entry scene with an empty ranking, so the score of 12345 takes
// first place unless a test fills in higher ones. Confirm and delete are set to 16 and 32 because
// the button settings are globals that other tests change.
class NameEntryTest : public testing::Test {
 protected:
  MenuFixture f;
  ShootGame& g = *f.game;
  void SetUp() override {
    savedRecord = SaveRecord{};
    actionButton1 = 16;
    actionButton2 = 32;
    g.EnterTitle();
    g.scene = 7;
    g.score = 12345;
    g.nameEntry.grade = 124;
  }
  // A press of the pad bits after a frame without input.
  void Press(int pad) {
    f.Frame(&ShootGame::NameEntryScene, 0);
    f.Frame(&ShootGame::NameEntryScene, pad);
  }
};

TEST_F(NameEntryTest, NinthCharacterIsRefusedWithTheSound) {
  g.nameEntry.keyboardCursor = 0;  // "A"
  // Eight presses fill the name with code 0 and the ninth leaves it and the position alone. The
  // ninth still plays effect 13, hence nine sounds.
  for (int i = 0; i < 9; ++i) Press(kPadButton1);
  EXPECT_EQ(g.nameEntry.editPosition, 8);
  for (int16_t code : g.nameEntry.name) EXPECT_EQ(code, 0);
  const auto played = f.EffectsPlayed();
  EXPECT_EQ(std::count(played.begin(), played.end(), 13), 9);
}

TEST_F(NameEntryTest, EndKeyOnABlankNameStays) {
  // Key 103 ends the entry. With nothing but blanks in the name it plays its sound, but the scene
  // stays 7 and no score is stored.
  g.nameEntry.keyboardCursor = 103;
  Press(kPadButton1);
  EXPECT_EQ(g.scene, 7);
  const auto played = f.EffectsPlayed();
  EXPECT_EQ(std::count(played.begin(), played.end(), 13), 1);
  EXPECT_EQ(savedRecord.rankScore[0], 0u);
}

TEST_F(NameEntryTest, BlankBetweenLettersStaysAndEndStoresTheEntry) {
  g.nameEntry.keyboardCursor = 0;
  Press(kPadButton1);
  // Key 64 types the blank, the same code that fills an empty name. The keys' numbers are stored
  // as the character codes, so the name begins 0, 64, 1.
  g.nameEntry.keyboardCursor = 64;
  Press(kPadButton1);
  g.nameEntry.keyboardCursor = 1;
  Press(kPadButton1);
  g.nameEntry.keyboardCursor = 103;
  Press(kPadButton1);
  // A name with at least one letter is accepted: the entry goes into the ranking and the scene
  // changes to 3.
  EXPECT_EQ(g.scene, 3);
  EXPECT_EQ(savedRecord.rankScore[0], 12345u);
  EXPECT_EQ(savedRecord.rankName[0][0], 0);
  EXPECT_EQ(savedRecord.rankName[0][1], 64);
  EXPECT_EQ(savedRecord.rankName[0][2], 1);
  bool musicStopped = false;
  for (const auto& call : f.session.Calls("StopSound"))
    musicStopped |= call.handle == soundHandles[22];
  EXPECT_TRUE(musicStopped);
  EXPECT_EQ(g.ranking.arrowAlpha, 304) << "the ranking's arrows start their blink afresh";
  EXPECT_FALSE(g.ranking.arrowRising);
}

TEST_F(NameEntryTest, DeleteOnAnEmptyNameMovesTheCursorToTheDeleteKey) {
  g.nameEntry.keyboardCursor = 20;
  // With no character to remove, button 2 sends the cursor from key 20 to key 102 and leaves all
  // the codes blank.
  Press(kPadButton2);
  EXPECT_EQ(g.nameEntry.keyboardCursor, 102);
  EXPECT_EQ(g.nameEntry.editPosition, 0);
  for (int16_t code : g.nameEntry.name) EXPECT_EQ(code, 64);
}

TEST_F(NameEntryTest, HeldRightMovesEverySixthFrameAcrossRows) {
  g.nameEntry.keyboardCursor = 0;
  f.Frame(&ShootGame::NameEntryScene, 0);  // a frame without input restarts the repeat
  int frames = 0;
  // The limit of 200 frames ends the loop if the cursor stops moving, so that the test fails
  // instead of hanging.
  while (g.nameEntry.keyboardCursor < 12 && frames < 200) {
    f.Frame(&ShootGame::NameEntryScene, kPadRight);
    ++frames;
  }
  EXPECT_EQ(g.nameEntry.keyboardCursor, 12);
  EXPECT_EQ(frames, 1 + 11 * 6) << "at once, then every sixth frame";
  for (int i = 0; i < 6; ++i) f.Frame(&ShootGame::NameEntryScene, kPadRight);
  // A row has 13 keys, so key 12 ends the first row and moving right runs on into the second
  // instead of wrapping.
  EXPECT_EQ(g.nameEntry.keyboardCursor, 13) << "on to the first key of the next row";
  const auto played = f.EffectsPlayed();
  // One sound for each move: twelve in the loop and one more after it.
  EXPECT_EQ(std::count(played.begin(), played.end(), 14), 13);
}

TEST_F(NameEntryTest, ButtonWithDirectionMovesEveryFrameWithoutSound) {
  g.nameEntry.keyboardCursor = 0;
  f.Frame(&ShootGame::NameEntryScene, 0);
  // With button 1 held the repeat wait is skipped: five frames move five keys, where the direction
  // alone would have moved one.
  for (int i = 0; i < 5; ++i) f.Frame(&ShootGame::NameEntryScene, kPadRight | kPadButton1);
  EXPECT_EQ(g.nameEntry.keyboardCursor, 5);
  const auto played = f.EffectsPlayed();
  EXPECT_EQ(std::count(played.begin(), played.end(), 14), 0);
}

TEST_F(NameEntryTest, CursorIsClampedAtBothEnds) {
  g.nameEntry.keyboardCursor = 5;
  f.Frame(&ShootGame::NameEntryScene, 0);
  // A row up from key 5 would be 5 - 13 = -8, which is held at 0. Down from key 100 would be 113,
  // held at the last key, 103.
  f.Frame(&ShootGame::NameEntryScene, kPadUp);
  EXPECT_EQ(g.nameEntry.keyboardCursor, 0);
  g.nameEntry.keyboardCursor = 100;
  // No idle frame separates the two presses, so the repeat wait left by the move up is cleared by
  // hand; otherwise the move down could be held back.
  g.nameEntry.keyboardRepeat = 0;
  f.Frame(&ShootGame::NameEntryScene, kPadDown);
  EXPECT_EQ(g.nameEntry.keyboardCursor, 103);
}

// The heading: "NEW RECORD!" (the picture) for a new first place only; another place is named
// in the hint font, in the picture's stead. A score equal to the first place's goes above it.
TEST_F(NameEntryTest, TheHeadingSaysNewRecordOnlyForANewFirstPlace) {
  // The glyphs need handles of their own before the scene draws, so that HintGlyphCharacter can
  // turn each drawn handle back into its letter.
  CutHintFonts(f.session.MakeImage(sheet::kHintSheetWidth, sheet::kHintSheetHeight));
  struct Case {
    std::vector<uint32_t> ranking;  // the first entries' scores
    uint32_t score;
    std::string words;  // drawn from the font, spaces left out; empty: the picture
  };
  // The place is one more than the number of higher scores: 20000 and 15000 lie above 12345, so it
  // comes third. An equal 12345 does not count as higher, which leaves the new score first.
  const std::vector<Case> cases = {
      {{}, 12345, ""},
      {{9000, 5000}, 12345, ""},
      {{12345}, 12345, ""},
      {{20000}, 12345, "2NDPLACE!ENTERYOURNAME"},
      {{20000, 15000}, 12345, "3RDPLACE!ENTERYOURNAME"},
      {{20000, 15000, 13000}, 12345, "4THPLACE!ENTERYOURNAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    savedRecord = SaveRecord{};
    for (size_t e = 0; e < c.ranking.size(); ++e) savedRecord.rankScore[e] = c.ranking[e];
    g.score = c.score;
    f.session.Clear();
    f.Frame(&ShootGame::NameEntryScene, 0);
    std::string words;
    for (const auto& call : f.session.Calls("DrawImage")) {
      // A handle outside the hint font yields 0 and is skipped, so the other pictures of the
      // screen add nothing to the words.
      if (const char glyph = HintGlyphCharacter(call.handle)) words += glyph;
    }
    EXPECT_EQ(words, c.words);
    // The picture and the words exclude each other: it is drawn once when no words are expected
    // and not at all otherwise.
    EXPECT_EQ(f.Draws(g.nameEntry.parts[0]).size(), c.words.empty() ? 1u : 0u);
  }
}

}  // namespace
