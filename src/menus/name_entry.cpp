// Name entry: after a game that earned a place, the player spells up to eight characters on an
// on-screen keyboard of 104 keys; the end key stores name, score and grade in the ranking and goes
// to the ranking screen. The replays screen asks for a name here too, for a replay sent to the
// score board whose game left none: the end key hands the name back to it, and the second button
// on an empty name goes back without one.
#include "menus/name_entry.h"

#include <string>

#include "frame/game_frame.h"
#include "frame/key_hints.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "menus/menu_game.h"
#include "menus/menu_input.h"
#include "menus/ranking_screen.h"
#include "records/numbers.h"
#include "records/save_file.h"

namespace {
constexpr int16_t kKeyColumns = 13;
constexpr int16_t kDeleteKey = 102;
constexpr int16_t kEndKey = 103;
constexpr int16_t kRepeatFrames = 6;  // a held direction moves at once, then every sixth frame

// The heading: the picture's "NEW RECORD!" for a new first place only; any other place is named
// in the hint font's gold capitals, in the picture's box.
constexpr HintPlace kHeadingPlace{32, 20, 576, 40, HintAlign::kCenter, 0, HintFont::kPrompt, false};

std::string PlaceHeading(int position) {
  const int place = position + 1;
  const char* suffix = place == 2 ? "ND" : place == 3 ? "RD" : "TH";
  return std::to_string(place) + suffix + " PLACE!  ENTER YOUR NAME";
}

// Over the keyboard: the place earned (the picture's "NEW RECORD!" for a first place), the score
// and the grade.
void DrawHeading(const MenuGame& game) {
  const NameEntryScreen& nameEntry = game.nameEntry;
  const int position = RankingPosition(game.score);
  if (position == 0) {
    DrawImage(32, 16, nameEntry.parts[0], 1);
  } else {
    DrawHintText(PlaceHeading(position), kHeadingPlace.x, kHeadingPlace.y, kHeadingPlace);
  }
  DrawImage(80, 62, nameEntry.parts[1], 1);
  DrawImage(80, 94, nameEntry.parts[2], 1);
  DrawNumber(game.hud.numbers, game.score, 292, 62, 7, 7);
  if (nameEntry.grade >= kLowestGrade && nameEntry.grade <= kHighestGrade)
    DrawImage(292, 89, game.rankingFont.glyphs[nameEntry.grade], 1);
}

// A held direction moves the keyboard's cursor at once, then every sixth frame; it stops at the
// first key and the end key.
void MoveKeyboardCursor(NameEntryScreen& nameEntry, uint16_t pad) {
  if (nameEntry.keyboardRepeat % kRepeatFrames == 0) {
    if ((pad & kPadUp) != 0) nameEntry.keyboardCursor -= kKeyColumns;
    if ((pad & kPadLeft) != 0) nameEntry.keyboardCursor -= 1;
    if ((pad & kPadRight) != 0) nameEntry.keyboardCursor += 1;
    if ((pad & kPadDown) != 0) nameEntry.keyboardCursor += kKeyColumns;
    if (nameEntry.keyboardCursor < 0) nameEntry.keyboardCursor = 0;
    if (nameEntry.keyboardCursor > kEndKey) nameEntry.keyboardCursor = kEndKey;
  }
}

// The keys' line, the name so far and the keyboard with its cursor, two rings turning apart.
void DrawKeyboard(const MenuGame& game) {
  const NameEntryScreen& nameEntry = game.nameEntry;
  DrawKeyHint(nameEntry.parts[3], 80, 126, sheet::hint::kNameEntryHelp, kNameEntryHelpPlace);
  DrawImage(160, 153, nameEntry.enterNameImage, 1);
  DrawImage(112, 203, nameEntry.keyboardImage, 1);
  const int cx = (nameEntry.keyboardCursor % kKeyColumns + 4) * 32;
  const int cy = (nameEntry.keyboardCursor / kKeyColumns) * 32 + 219;
  const float a = static_cast<float>(frameCounter) * 0.1f;
  DrawImageRotated(cx, cy, 1.0, a, nameEntry.keyCursorA, 1, 0);
  DrawImageRotated(cx, cy, 1.0, 360 - a, nameEntry.keyCursorB, 1, 0);
  for (int k = 0; k < kNameLength; ++k) {
    DrawImage(192 + 32 * k, 155,
              NameGlyph(game.rankingFont, static_cast<uint16_t>(nameEntry.name[k])), 1);
  }
}

}  // namespace

void MenuGame::NameEntryScene() {
  PlayMusic(Sound::kNameEntryMusic);
  DrawImage(0, 0, BackgroundImage(BackgroundPicture::kRanking), 0);
  DarkenMenuBackground();
  DrawHeading(*this);
  const uint16_t pad = ReadMenuPad();

  if ((pad & actionButton1) != 0 && inputRepeat > 1) {
    const int16_t c = nameEntry.keyboardCursor;
    if (c != kDeleteKey && c != kEndKey) {
      if (nameEntry.editPosition < kNameLength) {
        nameEntry.name[nameEntry.editPosition] = c;
        nameEntry.editPosition += 1;
      }
    } else if (c == kDeleteKey) {
      if (nameEntry.editPosition > 0) nameEntry.editPosition -= 1;
      nameEntry.name[nameEntry.editPosition] = kBlankGlyph;
    } else {
      bool named = false;
      for (int16_t code : nameEntry.name) named = named || code != kBlankGlyph;
      if (named && nameEntry.forBoard) {
        BoardNameEntered(true);
      } else if (named) {
        InsertRankingEntry(nameEntry.name, score, static_cast<int16_t>(nameEntry.grade));
        RankingNameEntered();
        // The ranking starts its arrow blink afresh, whatever the last game's gauge left behind.
        ranking.arrowAlpha = 304;
        ranking.arrowRising = false;
        ChangeScene(Scene::kRanking);
        StopSound(SoundHandle(Sound::kNameEntryMusic));
      }
    }
    PlayEffect(Sound::kMenuConfirm);
  }
  if ((pad & actionButton2) != 0 && inputRepeat > 1 && nameEntry.forBoard &&
      nameEntry.editPosition == 0) {
    BoardNameEntered(false);  // nothing to delete: the player changed their mind
  } else if ((pad & actionButton2) != 0 && inputRepeat > 1) {
    nameEntry.keyboardCursor = kDeleteKey;
    if (nameEntry.editPosition > 0) nameEntry.editPosition -= 1;
    nameEntry.name[nameEntry.editPosition] = kBlankGlyph;
    PlayEffect(Sound::kMenuConfirm);
  }

  MoveKeyboardCursor(nameEntry, pad);

  DrawKeyboard(*this);

  CountMenuInput(*this, pad);
  if (pad >= 1 && pad <= 12) {
    if (nameEntry.keyboardRepeat % kRepeatFrames == 0) PlayEffect(Sound::kMenuCursor);
    nameEntry.keyboardRepeat += 1;
  } else {
    nameEntry.keyboardRepeat = 0;
  }
}
