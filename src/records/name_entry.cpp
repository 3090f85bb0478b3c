// Name entry: after a game that earned a place, the player spells up to eight characters on an
// on-screen keyboard of 104 keys; the end key stores name, score and grade in the ranking and goes
// to the ranking screen.
#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "records/menu_input.h"
#include "records/save_file.h"
#include "shell/shoot_game.h"

namespace {
constexpr int16_t kKeyColumns = 13;
constexpr int16_t kDeleteKey = 102;
constexpr int16_t kEndKey = 103;
constexpr int16_t kRepeatFrames = 6;  // a held direction moves at once, then every sixth frame
}  // namespace

void ShootGame::NameEntryScene() {
  PlayMusic(Sound::kNameEntryMusic);
  DrawImage(0, 0, backgrounds[BackgroundPicture::kRanking], 0);
  DarkenMenuBackground();
  DrawImage(32, 16, nameEntryParts[0], 1);
  DrawImage(80, 62, nameEntryParts[1], 1);
  DrawImage(80, 94, nameEntryParts[2], 1);
  const uint16_t pad = ReadMenuPad();
  DrawNumber(score, 292, 62, 7, 7);
  if (gradeCode >= kLowestGrade && gradeCode <= kHighestGrade)
    DrawImage(292, 89, rankingGlyphs[gradeCode], 1);

  if ((pad & actionButton1) != 0 && inputRepeat > 1) {
    const int16_t c = keyboardCursor;
    if (c != kDeleteKey && c != kEndKey) {
      if (editPosition < kNameLength) {
        nameBuffer[editPosition] = c;
        editPosition += 1;
      }
    } else if (c == kDeleteKey) {
      if (editPosition > 0) editPosition -= 1;
      nameBuffer[editPosition] = kBlankGlyph;
    } else {
      bool named = false;
      for (int16_t code : nameBuffer) named = named || code != kBlankGlyph;
      if (named) {
        InsertRankingEntry(nameBuffer, score, static_cast<int16_t>(gradeCode));
        // The ranking starts its arrow blink afresh, whatever the last game's gauge left behind.
        rankingBlink = 304;
        fadeRising = false;
        ChangeScene(Scene::kRanking);
        StopSound(SoundHandle(Sound::kNameEntryMusic));
      }
    }
    PlayEffect(Sound::kMenuConfirm);
  }
  if ((pad & actionButton2) != 0 && inputRepeat > 1) {
    keyboardCursor = kDeleteKey;
    if (editPosition > 0) editPosition -= 1;
    nameBuffer[editPosition] = kBlankGlyph;
    PlayEffect(Sound::kMenuConfirm);
  }

  if (keyboardRepeat % kRepeatFrames == 0) {
    if ((pad & kPadUp) != 0) keyboardCursor -= kKeyColumns;
    if ((pad & kPadLeft) != 0) keyboardCursor -= 1;
    if ((pad & kPadRight) != 0) keyboardCursor += 1;
    if ((pad & kPadDown) != 0) keyboardCursor += kKeyColumns;
    if (keyboardCursor < 0) keyboardCursor = 0;
    if (keyboardCursor > kEndKey) keyboardCursor = kEndKey;
  }

  DrawImage(80, 126, nameEntryParts[3], 1);
  DrawImage(160, 153, enterNameImage, 1);
  DrawImage(112, 203, keyboardImage, 1);
  const int cx = (keyboardCursor % kKeyColumns + 4) * 32;
  const int cy = (keyboardCursor / kKeyColumns) * 32 + 219;
  const float a = static_cast<float>(frameCounter) * 0.1f;
  DrawImageRotated(cx, cy, 1.0, a, keyCursorA, 1, 0);
  DrawImageRotated(cx, cy, 1.0, 360 - a, keyCursorB, 1, 0);
  for (int k = 0; k < kNameLength; ++k) {
    DrawImage(192 + 32 * k, 155, NameGlyph(*this, static_cast<uint16_t>(nameBuffer[k])), 1);
  }

  CountMenuInput(*this, pad);
  if (pad >= 1 && pad <= 12) {
    if (keyboardRepeat % kRepeatFrames == 0) PlayEffect(Sound::kMenuCursor);
    keyboardRepeat += 1;
  } else {
    keyboardRepeat = 0;
  }
}
