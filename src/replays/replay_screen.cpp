// The replays screen: the games kept in replays/, newest first, one line each (when the game
// ended, its score, the level it started at, how it ended, its length), ranked games in gold and
// files that cannot be read greyed with the reason. Up and down choose, left and right turn a
// page, the first button watches the replay in place of the screen (the screen comes back when it
// ends or X is pressed), Delete (a controller's Y) deletes it after a question (asked twice for a
// ranked game's), the second button fades back to the title. Also the marks over a watched
// replay: the REPLAY badge, the fast-forward mark, the progress bar with the time, and the keys.
#include "replays/replay_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/game_frame.h"
#include "frame/key_hints.h"
#include "frame/load_failure.h"
#include "frame/sound_bank.h"
#include "frame/sprite_sheets.h"
#include "frame/version.h"
#include "menus/menu_input.h"
#include "platform/files/file_writer.h"
#include "platform/platform.h"
#include "replays/board_sending.h"
#include "replays/replay_file.h"
#include "replays/replay_game.h"
#include "replays/replay_session.h"
#include "shell/shoot_game.h"

namespace {

constexpr int kRowsShown = 10;
constexpr int kFirstRowY = 118;
constexpr int kRowHeight = 30;
constexpr int kDateX = 56;
constexpr int kScoreX = 236;
constexpr int kLevelX = 344;
constexpr int kEndingX = 420;
constexpr int kLengthX = 548;
constexpr int kFootY = 438;  // a line on the replay pointed at, over the help line
constexpr size_t kReasonChars = 52;  // a longer reason is cut with an ellipsis
// The keys over a watched replay: a bar 512 wide at the right of the bottom edge, its words at
// its right end, leaving the frame rate at the bottom-left corner free.
constexpr int kWatchKeysX = 128;
constexpr HintPlace kWatchKeysPlace{kWatchKeysX + 8,   456, 512 - 16,       24,
                                    HintAlign::kRight, 1,   HintFont::kBar, true};
// Over a replay another version recorded: which version, in a line right of the REPLAY badge and
// over the progress bar's right part, where no mark of the head-up display lies.
constexpr HintPlace kOtherVersionPlace{kWatchKeysX, 414, 512, 24, HintAlign::kRight, 8,
                                       HintFont::kBar, false};

uint32_t White() { return MakeColor(236, 242, 255); }
uint32_t Gold() { return MakeColor(255, 214, 96); }
uint32_t Grey() { return MakeColor(120, 124, 140); }
uint32_t PracticeBlue() { return MakeColor(120, 220, 255); }
uint32_t Edge() { return MakeColor(0, 0, 0); }

std::string Clock(uint64_t millis) {
  const uint64_t seconds = millis / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

std::string When(uint64_t secondsSince1970) {
  const auto when = static_cast<std::time_t>(secondsSince1970);
  std::tm local{};
  char text[32] = "----------  --:--";
  if (localtime_r(&when, &local) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d  %H:%M", &local);
  return text;
}

// A practice says so where a game says how it ended: practice is never ranked.
const char* EndingWords(const ReplayListing& entry) {
  if (entry.kind == ReplayKind::kLevelPractice) return "PRACTICE";
  if (entry.kind == ReplayKind::kTakeOver) return "TAKE-OVER";
  const ReplayEnding ending = entry.ending;
  switch (ending) {
    case ReplayEnding::kGameOver: return "GAME OVER";
    case ReplayEnding::kEnteredRanking: return "RANKED";
    case ReplayEnding::kGameClear: return "CLEARED";
    case ReplayEnding::kCutShort: break;
  }
  return "CUT SHORT";
}

// What the list holds: the replays that can be watched, and the other files apart.
std::string CountWords(const std::vector<ReplayListing>& entries) {
  const auto readable = std::count_if(entries.begin(), entries.end(),
                                      [](const ReplayListing& e) { return e.readable; });
  const auto others = static_cast<long>(entries.size()) - readable;
  std::string words = std::to_string(readable) + (readable == 1 ? " REPLAY" : " REPLAYS");
  if (others > 0) {
    words += "   (" + std::to_string(others) + (others == 1 ? " FILE" : " FILES") +
             " CANNOT BE WATCHED)";
  }
  return words;
}

void Text(int x, int y, const std::string& text, uint32_t colour, int font) {
  DrawTextWithFont(x, y, text.c_str(), colour, font, Edge(), 0);
}

// Keeps the entry pointed at within the rows shown.
void ShowCursor(ReplayScreen& screen) {
  const int count = static_cast<int>(screen.entries.size());
  screen.cursor = std::clamp(screen.cursor, 0, std::max(0, count - 1));
  if (screen.cursor < screen.top) screen.top = screen.cursor;
  if (screen.cursor >= screen.top + kRowsShown) screen.top = screen.cursor - kRowsShown + 1;
  screen.top = std::clamp(screen.top, 0, std::max(0, count - kRowsShown));
}

// Lines of at most `width` characters, broken at spaces.
std::vector<std::string> Wrapped(const std::string& text, size_t width) {
  std::vector<std::string> lines(1);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    at = end + 1;
  }
  return lines;
}

void DrawEntry(const ReplayScreen& screen, const ReplayListing& entry, int y) {
  if (!entry.readable) {
    Text(kDateX, y, entry.fileName, Grey(), screen.smallFont);
    std::string reason = entry.reason;
    if (reason.size() > kReasonChars) reason = reason.substr(0, kReasonChars - 3) + "...";
    Text(kDateX, y + 14, reason, Grey(), screen.smallFont);
    return;
  }
  const bool ranked = entry.ending == ReplayEnding::kEnteredRanking;
  const bool practice = entry.kind != ReplayKind::kGame;
  const uint32_t colour = ranked ? Gold() : practice ? PracticeBlue() : White();
  Text(kDateX, y, When(entry.recordedAt), colour, screen.font);
  Text(kScoreX, y, std::to_string(entry.finalScore), colour, screen.font);
  Text(kLevelX, y, "LV " + std::to_string(entry.startLevel), colour, screen.font);
  Text(kEndingX, y, EndingWords(entry), colour, screen.font);
  if (ranked) {
    // The ranked mark: a small gold diamond before the word.
    const int cx = kEndingX - 12, cy = y + 11;
    for (int dy = -4; dy <= 4; ++dy) {
      const int half = 4 - (dy < 0 ? -dy : dy);
      FillBox(cx - half, cy + dy, cx + half + 1, cy + dy + 1, Gold(), 1);
    }
  }
  Text(kLengthX, y, Clock(entry.lengthMillis), colour, screen.font);
}

uint32_t Red() { return MakeColor(255, 112, 96); }

// The question before a replay is deleted, on a band over the middle of the list; asked again,
// in gold, for a game that entered the ranking.
void DrawDeleteQuestion(const ReplayScreen& screen, const ReplayListing& entry) {
  constexpr int kTop = 196, kBottom = 300;
  SetBlend(BlendMode::kAlpha, 200);
  FillBox(0, kTop, 640, kBottom, MakeColor(4, 8, 24), 1);
  SetBlend(BlendMode::kAlpha, 204);
  FillBox(0, kTop, 640, kTop + 1, MakeColor(64, 128, 208), 1);
  FillBox(0, kBottom - 1, 640, kBottom, MakeColor(64, 128, 208), 1);
  SetBlend(BlendMode::kNone, 0);
  if (screen.deleteAsked == 1) {
    Text(kDateX, kTop + 14, "DELETE THIS REPLAY?", White(), screen.font);
  } else {
    Text(kDateX, kTop + 14, "THIS GAME ENTERED THE RANKING: ITS REPLAY CANNOT BE MADE AGAIN.",
         Gold(), screen.smallFont);
    Text(kDateX, kTop + 32, "DELETE IT ALL THE SAME?", Gold(), screen.font);
  }
  Text(kDateX, kTop + 54, entry.fileName, Grey(), screen.smallFont);
  Text(kDateX, kTop + 76, ActingHint("{1}: DELETE     {2}: KEEP"), White(), screen.smallFont);
}

// The fast-forward mark beside the REPLAY badge, on a plate like the badge's: two gold arrows
// and the speed.
constexpr int kFastMarkX = 120, kFastMarkY = 396, kFastMarkWidth = 72, kFastMarkHeight = 32;
constexpr HintPlace kFastSpeedPlace{kFastMarkX + 40, kFastMarkY + 4, 28, 24, HintAlign::kLeft, 0,
                                    HintFont::kLabel, false};

void DrawFastForwardMark() {
  const int x = kFastMarkX, y = kFastMarkY;
  SetBlend(BlendMode::kAlpha, 165);
  FillBox(x + 2, y + 2, x + kFastMarkWidth - 2, y + kFastMarkHeight - 2, MakeColor(4, 8, 24), 1);
  SetBlend(BlendMode::kAlpha, 204);
  FillBox(x + 2, y + 2, x + kFastMarkWidth - 2, y + 3, MakeColor(64, 128, 208), 1);
  FillBox(x + 2, y + kFastMarkHeight - 3, x + kFastMarkWidth - 2, y + kFastMarkHeight - 2,
          MakeColor(64, 128, 208), 1);
  SetBlend(BlendMode::kNone, 0);
  // Two arrows pointing right, 8 pixels long and 13 high, one after the other.
  for (const int left : {x + 12, x + 22}) {
    for (int col = 0; col < 8; ++col) {
      const int half = 6 - (6 * col) / 8;
      FillBox(left + col, y + 16 - half, left + col + 1, y + 17 + half, Gold(), 1);
    }
  }
  DrawHintText(std::to_string(ReplaySession::kFastForward) + "X", kFastSpeedPlace.x,
               kFastSpeedPlace.y, kFastSpeedPlace);
}

// The keys along the bottom edge. With a score board the line names its key too (no picture of
// that line: the fonts).
void DrawHelpLine(const ReplayScreen& screen, bool boardSet) {
  if (boardSet) {
    DrawHintText(ActingHint(sheet::hint::kReplaysHelpWithBoard), 0, 456, kTitleHelpPlace);
  } else if (HintFontsCut()) {
    DrawHintText(ActingHint(sheet::hint::kReplaysDeleteHelp), 0, 456, kTitleHelpPlace);
  } else {
    DrawKeyHint(screen.helpImage, 0, 456, sheet::hint::kReplaysHelp, kTitleHelpPlace);
  }
}

// Up and down move the cursor a row, left and right a page (when the screen may act); a click
// when it moved.
void MoveCursor(ReplayScreen& screen, uint16_t pad, bool mayAct) {
  const int count = static_cast<int>(screen.entries.size());
  const int before = screen.cursor;
  if (mayAct && pad == kPadUp && screen.cursor > 0) screen.cursor -= 1;
  if (mayAct && pad == kPadDown && screen.cursor < count - 1) screen.cursor += 1;
  if (mayAct && pad == kPadLeft) screen.cursor -= kRowsShown;
  if (mayAct && pad == kPadRight) screen.cursor += kRowsShown;
  ShowCursor(screen);
  if (screen.cursor != before) PlayEffect(Sound::kMenuCursor);
}

// The rows shown, the one pointed at on a band between the menu's marks, with the page arrows
// over and under them when there is more to see.
void DrawRows(const ReplayGame& game) {
  const ReplayScreen& screen = game.replayScreen;
  const int count = static_cast<int>(screen.entries.size());
  if (screen.top > 0) DrawImage(296, 94, game.ranking.pageCells[0], 1);
  if (screen.top + kRowsShown < count) DrawImage(296, 420, game.ranking.pageCells[1], 1);
  for (int row = 0; row < kRowsShown && screen.top + row < count; ++row) {
    const int e = screen.top + row;
    const int y = kFirstRowY + kRowHeight * row;
    if (e == screen.cursor) {
      SetBlend(BlendMode::kAlpha, 110);
      FillBox(40, y - 3, 600, y + kRowHeight - 5, MakeColor(24, 72, 180), 1);
      SetBlend(BlendMode::kNone, 0);
      DrawImage(6, y - 6, game.title.menuParts[5], 1);
      DrawImage(602, y - 6, game.title.menuParts[6], 1);
    }
    DrawEntry(screen, screen.entries[size_t(e)], y);
  }
}

// Said of the replay pointed at: how its sending to the board stands, else, before it is
// watched, which other version of the game recorded it.
void DrawFootLine(const ReplayGame& game) {
  const ReplayScreen& screen = game.replayScreen;
  const ReplayListing& pointed = screen.entries[size_t(screen.cursor)];
  const auto sent = game.board.tickets.find(pointed.path);
  if (sent != game.board.tickets.end()) {
    Text(kDateX, kFootY, BoardStatusLine(BoardSendStatus(sent->second)), White(),
         screen.smallFont);
  } else if (pointed.readable && pointed.gameVersion != kGameVersion) {
    Text(kDateX, kFootY, "This replay was " + OtherVersionNotice(pointed.gameVersion) + ".",
         Gold(), screen.smallFont);
  }
}

// The list: what keeps replays/ from being listed, when something does; the words of an empty
// list; or the headings, the count, why the last delete failed, the rows and the foot line.
void DrawReplayList(const ReplayGame& game) {
  const ReplayScreen& screen = game.replayScreen;
  const int count = static_cast<int>(screen.entries.size());
  if (!screen.folderProblem.empty()) {
    // Said below the list, or in place of it.
    int y = count == 0 ? 196 : 426;
    for (const std::string& line : Wrapped(screen.folderProblem, kReasonChars)) {
      Text(count == 0 ? 100 : kDateX, y, line, Gold(), screen.smallFont);
      y += 14;
    }
  }
  if (count == 0 && screen.folderProblem.empty()) {
    Text(150, 196, "NO REPLAYS YET", White(), screen.font);
    Text(150, 230, "Every game you play is kept here to watch again.", Grey(), screen.smallFont);
  } else if (count > 0) {
    Text(kDateX, 80, "ENDED", Gold(), screen.smallFont);
    Text(kScoreX, 80, "SCORE", Gold(), screen.smallFont);
    Text(kLevelX, 80, "FROM", Gold(), screen.smallFont);
    Text(kEndingX, 80, "END", Gold(), screen.smallFont);
    Text(kLengthX, 80, "LENGTH", Gold(), screen.smallFont);
    Text(kDateX, 44, CountWords(screen.entries), Grey(), screen.smallFont);
    // Under the count: why the last delete failed.
    if (!screen.deleteFailure.empty()) {
      Text(kDateX, 60, screen.deleteFailure, Red(), screen.smallFont);
    }
    DrawRows(game);
    DrawFootLine(game);
  }
}

// Watches the entry's replay in place of the screen; one changed or removed since the list was
// read is greyed with the reason instead.
void WatchEntry(ReplayGame& game, ReplayListing& entry) {
  std::string error;
  std::optional<Replay> replay;
  if (entry.readable) replay = ReadReplayFile(entry.path, error);
  if (replay) {
    PlayEffect(Sound::kMenuConfirm);
    game.replayScreen.lastWatched = entry.path;
    game.replays.Watch(std::move(*replay));
  } else if (entry.readable) {
    entry.readable = false;
    entry.reason = ReasonWithoutPath(entry.path, error);
  }
}

}  // namespace

void ReplayGame::LoadReplayPictures() {
  ReplayScreen& screen = replayScreen;
  screen.titleImage = LoadImageOrFail(LoadFailureGroup::kShell, "DATA/replays.bmp");
  screen.helpImage = LoadImageOrFail(LoadFailureGroup::kShell, "DATA/replays_keys.bmp");
  screen.badgeImage = LoadImageOrFail(LoadFailureGroup::kShell, "DATA/replay_badge.bmp");
  LoadImageCellsOrFail(LoadFailureGroup::kShell, "DATA/replay_watch_keys.bmp",
                       sheet::kReplayWatchKeys, screen.watchKeys.data());
}

void ReplayGame::EnterReplays() {
  ReplayScreen& screen = replayScreen;
  screen.entries = ListReplays(kReplayFolder);
  screen.folderProblem = ReplayFolderProblem(kReplayFolder);
  if (!screen.folderProblem.empty()) std::fprintf(stderr, "zandrelle: %s\n", screen.folderProblem.c_str());
  screen.cursor = 0;
  for (size_t i = 0; i < screen.entries.size(); ++i) {
    if (screen.entries[i].path == screen.lastWatched) screen.cursor = static_cast<int32_t>(i);
  }
  screen.top = 0;
  ShowCursor(screen);
  screen.leaving = false;
  screen.deleteAsked = 0;
  screen.deleteKeyHeld = false;
  screen.deleteFailure.clear();
  inputRepeat = 1;
  bgShown = BackgroundPicture::kRanking;
  bgTarget = BackgroundPicture::kRanking;
  bgFadeAlpha = 0;
}

void ReplayGame::ReplaysScene() {
  ReplayScreen& screen = replayScreen;
  PlayMusic(Sound::kTitleMusic);
  DrawImage(0, 0, backgrounds[bgShown], 0);
  DarkenMenuBackground();
  DrawImage(390, 15, screen.titleImage, 1);
  const bool boardSet = !BoardUrl().empty();
  DrawHelpLine(screen, boardSet);

  const uint16_t pad = ReadMenuPad();
  // Delete counts once per press: it is no pad bit, so the menus' repeat does not see it.
  const bool deleteKey = IsKeyDown(kKeyDelete) != 0;
  const bool deletePressed = deleteKey && !screen.deleteKeyHeld;
  screen.deleteKeyHeld = deleteKey;
  const bool asking = screen.deleteAsked != 0;
  const bool mayAct = inputRepeat > 1 && !screen.leaving && !asking;
  if ((inputRepeat > 1 && pad != 0) || deletePressed) screen.deleteFailure.clear();
  const int count = static_cast<int>(screen.entries.size());
  if (count > 0) MoveCursor(screen, pad, mayAct);
  DrawReplayList(*this);

  ReportBoardEnds();  // after the foot: what it showed as the end is said too

  if (mayAct && pad == static_cast<uint16_t>(actionButton1) && count > 0) {
    inputRepeat = 0;
    WatchEntry(*this, screen.entries[size_t(screen.cursor)]);
  }
  if (boardSet && mayAct && pad == static_cast<uint16_t>(actionButton3) && count > 0 &&
      screen.entries[size_t(screen.cursor)].readable) {
    inputRepeat = 0;
    PlayEffect(Sound::kMenuConfirm);
    SendToBoardOrAskName(screen.entries[size_t(screen.cursor)]);
  }
  if (asking) FollowDeleteQuestion(pad);
  if (mayAct && deletePressed && count > 0) {
    inputRepeat = 0;
    screen.deleteAsked = 1;
    PlayEffect(Sound::kMenuConfirm);
  }
  if (screen.deleteAsked != 0) DrawDeleteQuestion(screen, screen.entries[size_t(screen.cursor)]);
  if (mayAct && pad == static_cast<uint16_t>(actionButton2)) {
    inputRepeat = 0;
    screen.leaving = true;
    PlayEffect(Sound::kMenuConfirm);
    FadeBackgroundTo(BackgroundPicture::kTitle);
  }
  MenuBackgroundFade();
  if (screen.leaving && BackgroundFadeComplete()) ChangeScene(Scene::kTitle);
  CountMenuInput(*this, pad);
}

const char* ReplayGame::PauseLeaveWords() const {
  if (!replays.playing || !replays.watching) return nullptr;
  return replays.fromList ? sheet::hint::kLeaveToList : sheet::hint::kLeaveToTitle;
}

void ReplayGame::FollowDeleteQuestion(uint16_t pad) {
  ReplayScreen& screen = replayScreen;
  if (inputRepeat <= 1) return;
  if (pad == static_cast<uint16_t>(actionButton2)) {
    inputRepeat = 0;
    screen.deleteAsked = 0;
    PlayEffect(Sound::kMenuCursor);
    return;
  }
  if (pad != static_cast<uint16_t>(actionButton1)) return;
  inputRepeat = 0;
  PlayEffect(Sound::kMenuConfirm);
  const ReplayListing& entry = screen.entries[size_t(screen.cursor)];
  if (screen.deleteAsked == 1 && entry.readable && entry.ending == ReplayEnding::kEnteredRanking) {
    screen.deleteAsked = 2;
    return;
  }
  screen.deleteAsked = 0;
  std::string reason;
  if (!platform::DeleteFileSafely(entry.path, reason)) {
    screen.deleteFailure = "COULD NOT DELETE " + entry.fileName + ": " + reason;
    return;
  }
  screen.entries.erase(screen.entries.begin() + screen.cursor);
  ShowCursor(screen);
}

void ReplayGame::DrawReplayMarks() {
  const ReplayScreen& screen = replayScreen;
  DrawImage(4, 396, screen.badgeImage, 1);
  if (replays.FastForwarding()) DrawFastForwardMark();
  if (replays.takeOverOffered) {
    // The take-over key joins the bar; Escape, which ends the program anywhere, leaves it.
    DrawHintText(ActingHint(replays.fromList ? sheet::hint::kWatchFromListTakeOver
                                             : sheet::hint::kWatchFromFileTakeOver),
                 kWatchKeysX, 456, kWatchKeysPlace);
  } else {
    DrawKeyHint(screen.watchKeys[replays.fromList ? 0 : 1], kWatchKeysX, 456,
                replays.fromList ? sheet::hint::kWatchFromList : sheet::hint::kWatchFromFile,
                kWatchKeysPlace);
  }
  // The progress bar with the time played and the length.
  const uint64_t length = replays.LengthMillis();
  const uint64_t at = replays.MillisAt(replays.FramesPlayed() == 0 ? 0 : replays.FramesPlayed() - 1);
  constexpr int kBarLeft = 120, kBarRight = 628, kBarY = 442;
  SetBlend(BlendMode::kAlpha, 150);
  FillBox(kBarLeft - 1, kBarY - 1, kBarRight + 1, kBarY + 6, MakeColor(4, 8, 24), 1);
  SetBlend(BlendMode::kNone, 0);
  const int filled =
      length == 0 ? kBarRight - kBarLeft : static_cast<int>((kBarRight - kBarLeft) * std::min(at, length) / length);
  FillBox(kBarLeft, kBarY, kBarLeft + filled, kBarY + 5, MakeColor(96, 200, 255), 1);
  FillBox(kBarLeft + filled, kBarY - 2, kBarLeft + filled + 2, kBarY + 7, White(), 1);
  Text(8, 435, Clock(at) + " / " + Clock(length), White(), screen.smallFont);
  if (replays.playing && replays.playing->gameVersion != kGameVersion) {
    DrawHintText("RECORDED BY VERSION " + replays.playing->gameVersion + " (THIS IS " +
                     kGameVersion + ")",
                 0, 0, kOtherVersionPlace);
  }
}
