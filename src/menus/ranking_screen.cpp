// The ranking: where a new entry goes, and the ranking screen that shows ten of the twenty entries
// at a time, scrolls one entry per press with blinking arrows, and fades back to the title (the
// scene change writes save.dat).
#include "menus/ranking_screen.h"

#include "frame/game_frame.h"
#include "frame/key_hints.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "menus/menu_game.h"
#include "menus/menu_input.h"
#include "records/numbers.h"
#include "records/save_file.h"

namespace {
// Twenty entries less the ten rows on screen: at page 10 the bottom row shows entry 10 + 9 = 19,
// the last one stored.
constexpr int kLastPage = 10;  // the entry shown in the top row runs 0-10
constexpr int kRowsShown = 10;
constexpr int kRankLabelGlyph = 104;
constexpr int kDigitGlyph = 52;
}  // namespace

// Climbs from entry 18 to the first score strictly above the new one and takes the place below it,
// which relies on the scores being kept in descending order. With 900, 500, 300 at the top and
// zeros below, a new 500 gets position 1, ahead of the older 500.
int RankingPosition(uint32_t entryScore) {
  for (int e = kRankingEntries - 2; e >= 0; --e) {
    if (savedRecord.rankScore[e] > entryScore) return e + 1;
  }
  return 0;
}

// Does not check that the score deserves a place: even the lowest score is written at position 19,
// and whatever entry 19 held is lost.
void MenuGame::InsertRankingEntry(const std::array<int16_t, 8>& entryName, uint32_t entryScore,
                                  int16_t entryGrade) {
  auto& ranking = savedRecord;
  const int position = RankingPosition(entryScore);
  // Runs from the bottom up so each entry is copied down before it is overwritten; the other
  // direction would repeat one entry all the way down.
  for (int e = kRankingEntries - 1; e > position; --e) {
    ranking.rankName[e] = ranking.rankName[e - 1];
    ranking.rankScore[e] = ranking.rankScore[e - 1];
    ranking.rankGrade[e] = ranking.rankGrade[e - 1];
  }
  for (int c = 0; c < kNameLength; ++c) {
    ranking.rankName[position][c] = static_cast<uint16_t>(entryName[c]);
  }
  ranking.rankScore[position] = entryScore;
  ranking.rankGrade[position] = static_cast<uint16_t>(entryGrade);
}

void MenuGame::RankingScene() {
  DrawImage(0, 0, BackgroundImage(BackgroundPicture::kRanking), 0);
  const uint16_t pad = ReadMenuPad();
  DarkenMenuBackground();
  DrawImage(390, 15, ranking.titleImage, 1);
  DrawKeyHint(ranking.backToTitle, 0, 456, sheet::hint::kBackToTitle, kBackToTitlePlace);

  const int32_t pageBefore = ranking.page;
  // The pad is compared whole, so up or down pressed together with another button does not scroll.
  if (pad == kPadUp && inputRepeat > 1 && ranking.page != 0) {
    ranking.page -= 1;
  } else if (pad == kPadDown && inputRepeat > 1 && ranking.page != kLastPage) {
    ranking.page += 1;
  }
  if (ranking.page != pageBefore) PlayEffect(Sound::kMenuCursor);

  SetBlend(BlendMode::kAlpha, ranking.arrowAlpha);
  if (ranking.page != 0) DrawImage(295, 76, ranking.pageCells[0], 1);
  if (ranking.page != kLastPage) DrawImage(295, 450, ranking.pageCells[1], 1);
  // Without this reset the headings and rows below would be blended with the arrows' opacity too.
  SetBlend(BlendMode::kNone, 0);
  // 304 is 38 steps of 8, so a full fade lands exactly on 0 or 304, as the equality tests below
  // need.
  ranking.arrowAlpha += ranking.arrowRising ? 8 : -8;
  if (ranking.arrowAlpha == 0) ranking.arrowRising = true;
  if (ranking.arrowAlpha == 304) ranking.arrowRising = false;

  DrawImage(19, 104, ranking.columnHeads[0], 1);
  DrawImage(179, 104, ranking.columnHeads[1], 1);
  DrawImage(380, 104, ranking.columnHeads[2], 1);
  DrawImage(544, 104, ranking.columnHeads[3], 1);

  for (int j = 0; j < kRowsShown; ++j) {
    const int y = 122 + 32 * j;
    const int e = ranking.page + j;
    DrawImage(5, y, rankingFont.glyphs[kRankLabelGlyph + e], 1);
    for (int k = 0; k < kNameLength; ++k) {
      DrawImage(88 + 26 * k, y, NameGlyph(rankingFont, savedRecord.rankName[e][k]), 1);
    }
    const DigitArray& digits = DecimalDigits(savedRecord.rankScore[e]);
    for (int k = 0; k < 7; ++k)
      DrawImage(312 + 26 * k, y, rankingFont.glyphs[kDigitGlyph + digits[k]], 1);
    const uint16_t grade = savedRecord.rankGrade[e];
    // A grade outside the known range draws nothing.
    if (grade == kHighestGrade) {  // the one grade twice as wide as the others
      DrawImage(508, y, rankingFont.glyphs[kHighestGrade], 1);
    } else if (grade >= kLowestGrade && grade < kHighestGrade) {
      DrawImage(524, y, rankingFont.glyphs[grade], 1);
    }
  }

  // Only starts the fade; this scene keeps running until the fade is complete, and then changes to
  // the title.
  if (pad == static_cast<uint16_t>(actionButton2) && inputRepeat > 1) {
    inputRepeat = 0;
    PlayEffect(Sound::kMenuConfirm);
    FadeBackgroundTo(BackgroundPicture::kTitle);
  }
  MenuBackgroundFade();
  if (BackgroundFadeComplete()) {
    ranking.arrowRising = false;
    ChangeScene(Scene::kTitle);
  }
  // Comes last, so the inputRepeat tests above see the count left by the previous frame.
  CountMenuInput(*this, pad);
}
