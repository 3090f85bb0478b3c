// Level practice: the level reached in the player's own games (kept in practice.ini), the title's
// level choice, and the start and the end of a level practice. What every practice shares with the
// replays (noting the level reached, the restart from the pause, the end, the PRACTICE mark) and
// taking over a watched replay live with the replays (replays/replay_practice.cpp,
// replays/replay_take_over.cpp).
#include "shell/practice.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>
#include <string_view>

#include "frame/game_frame.h"
#include "frame/key_hints.h"
#include "frame/sound_bank.h"
#include "platform/files/file_bytes.h"
#include "platform/files/file_writer.h"
#include "platform/platform.h"
#include "shell/shoot_game.h"

namespace {

// The reader and the writer share this key, so the line LevelReachedText writes is one
// ParseLevelReached finds.
constexpr const char* kLevelKey = "level_reached";
constexpr size_t kLargestFile = 4096;
// Fits int16_t with room for one big step: 30000 + 10 is still below 32767, so neither the
// parser's cast nor the level choice overflows.
constexpr int16_t kLargestLevel = 30000;  // as a replay's start level
constexpr int kPanelLeft = 120, kPanelRight = 520, kPanelTop = 300, kPanelBottom = 428;
constexpr int16_t kBigStep = 10;  // up and down move this many levels

uint32_t PracticeBlue() { return MakeColor(120, 220, 255); }
uint32_t Gold() { return MakeColor(255, 214, 96); }
uint32_t White() { return MakeColor(236, 242, 255); }
uint32_t Black() { return MakeColor(0, 0, 0); }

// The result is a view into the caller's text, not a copy. A carriage return is dropped at the end
// only, which lets files with Windows line ends parse.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

// The first level_reached line decides, good or bad; later ones are not looked at. On success
// error is left untouched, so the caller must pass it in empty to tell a real level 1 from a
// failure.
int16_t ParseLevelReached(const std::string& text, std::string& error) {
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = Trimmed(rest.substr(0, end));
    // A last line without a newline leaves nothing to read, which ends the loop.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || Trimmed(line.substr(0, equals)) != kLevelKey) continue;
    const std::string_view value = Trimmed(line.substr(equals + 1));
    int level = 0;
    const auto [end2, code] = std::from_chars(value.data(), value.data() + value.size(), level);
    // The whole value must be a number: "12" passes, while "12x" stops short of the end and is
    // refused, as are an empty value and one too large for int.
    if (code != std::errc{} || end2 != value.data() + value.size() || level < 1 ||
        level > kLargestLevel) {
      error = "level_reached must be a level from 1 to " + std::to_string(kLargestLevel);
      return 1;
    }
    return static_cast<int16_t>(level);
  }
  error = "no level_reached line";
  return 1;
}

std::string LevelReachedText(int16_t level) {
  return "# The highest level reached in a game: practice (L on the title) may start at any level\n"
         "# up to it.\n" +
         std::string(kLevelKey) + " = " + std::to_string(level) + "\n";
}

// With an empty path practice is still offered, but nothing is read here or written by
// KeepLevelReached.
void ShootGame::OfferPractice() {
  practice.offered = true;
  if (practice.path.empty()) return;
  std::error_code missing;
  if (!std::filesystem::exists(practice.path, missing)) return;  // nothing reached beyond level 1
  const auto bytes = platform::ReadWholeFile(practice.path.c_str(), kLargestFile);
  if (bytes.empty()) {
    // Never replaced: it may hold what the player wants kept.
    practice.fileUnreadable = true;
    std::fprintf(stderr, "zandrelle: %s: cannot be read (empty, unreadable or over %zu bytes)\n",
                 practice.path.c_str(), kLargestFile);
    return;
  }
  std::string error;
  practice.levelReached =
      ParseLevelReached(std::string(bytes.begin(), bytes.end()), error);
  if (!error.empty()) {
    std::fprintf(stderr, "zandrelle: %s: %s; practice starts at level 1 only\n",
                 practice.path.c_str(), error.c_str());
  }
}

void ShootGame::KeepLevelReached() {
  if (!practice.unsaved || practice.path.empty()) return;
  // Cleared before the outcome is known, so a refused or failed write is reported once, not on
  // every later call.
  practice.unsaved = false;
  if (practice.fileUnreadable) {
    platform::RefuseToWrite(practice.path, "it could not be read, so it is left as it is");
    return;
  }
  // The writer says on standard error why the file could not be written.
  (void)platform::WriteFileSafely(practice.path, LevelReachedText(practice.levelReached));
}

// TitleScene calls this before it changes title.state, so stateBefore holds the prompt or the menu
// that the second button returns to. The choice opens at the highest level reached.
void ShootGame::OpenLevelChoice(int16_t titleState) {
  practice.stateBefore = titleState;
  practice.choice = std::max<int16_t>(1, practice.levelReached);
}

// Runs once per title frame while the choice is open; TitleScene handles starting and going back.
// The pad is compared whole, so two directions held together move nothing.
void ShootGame::LevelChoiceScene(uint16_t pad, bool mayAct) {
  int16_t choice = practice.choice;
  if (mayAct && pad == kPadLeft) choice -= 1;
  if (mayAct && pad == kPadRight) choice += 1;
  if (mayAct && pad == kPadDown) choice -= kBigStep;
  if (mayAct && pad == kPadUp) choice += kBigStep;
  // With level 14 reached, up from 9 gives 19 and is cut to 14; down from 4 gives -6 and becomes
  // 1. The inner max keeps the upper bound from falling below 1, which std::clamp requires.
  choice = std::clamp<int16_t>(choice, 1, std::max<int16_t>(1, practice.levelReached));
  // Compared after the clamp, so a press against either end is silent.
  if (choice != practice.choice) PlayEffect(Sound::kMenuCursor);
  practice.choice = choice;

  SetBlend(BlendMode::kAlpha, 170);
  FillBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, MakeColor(4, 10, 32), 1);
  // Reset before the second box and the text, which would otherwise be blended like the panel.
  SetBlend(BlendMode::kNone, 0);
  FillBox(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, PracticeBlue(), 0);
  const int font = listFont;
  const int small = listSmallFont;
  DrawTextWithFont(kPanelLeft + 16, kPanelTop + 10, "LEVEL PRACTICE", Gold(), font, Black(), 0);
  DrawTextWithFont(kPanelLeft + 16, kPanelTop + 44, "START AT LEVEL", White(), font, Black(), 0);
  // An arrow shows only where a level lies that way; at level 1 spaces take the left arrow's
  // place.
  const std::string level = std::string(choice > 1 ? "<  " : "   ") + std::to_string(choice) +
                            (choice < practice.levelReached ? "  >" : "");
  DrawTextWithFont(kPanelLeft + 190, kPanelTop + 44, level.c_str(), PracticeBlue(), font, Black(),
                   0);
  const std::string reached = "reached in your games: level " +
                              std::to_string(std::max<int16_t>(1, practice.levelReached));
  DrawTextWithFont(kPanelLeft + 16, kPanelTop + 76, reached.c_str(), White(), small, Black(), 0);
  const std::string keys = ActingHint("{MOVE}: LEVEL (UP/DOWN 10)   {1}: START   {2}: BACK");
  DrawTextWithFont(kPanelLeft + 16, kPanelTop + 100, keys.c_str(), Gold(), small, Black(), 0);
}

// The old start level is saved before it is replaced, and the new one is set before ChangeScene
// because entering play reads it. The kind set here keeps the score out of the ranking in
// GameOverScene.
void ShootGame::StartLevelPractice(int16_t level) {
  practice.kind = ReplayKind::kLevelPractice;
  practice.levelBefore = enemyManager.startLevel;
  enemyManager.startLevel = level;
  ChangeScene(Scene::kPlay);
}

// Undoes StartLevelPractice and relies on the levelBefore saved there, so it belongs after a level
// practice has started.
void ShootGame::EndLevelPractice() {
  enemyManager.startLevel = practice.levelBefore;
  practice.kind = ReplayKind::kGame;
}
