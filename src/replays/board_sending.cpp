// The replays screen's side of the score board: C (the third button) on a replay sends it, the
// name entry asks for a name where the game left none, and the screen's foot says how the sending
// stands, read from the platform once a frame without waiting for the network.
#include "replays/board_sending.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/files/file_bytes.h"
#include "platform/platform.h"
#include "records/name_text.h"
#include "replays/replay_folder.h"
#include "replays/replay_game.h"

namespace {
constexpr size_t kLargestReplay = 64u << 20;  // as the replay reader allows
}  // namespace

std::string BoardStatusLine(const BoardStatus& status) {
  using State = BoardStatus::State;
  switch (status.state) {
    case State::kSending: return "Sending to the score board...";
    case State::kQueued: return "Sent: queued on the score board";
    case State::kVerifying: return "Sent: the score board is checking it";
    case State::kVerified:
      return status.place > 0 ? "Verified: place " + std::to_string(status.place) + " on the board"
                              : std::string("Verified by the score board");
    case State::kRefused:
      return "Refused by the score board: " + status.reason +
             (status.message.empty() ? std::string() : " (" + status.message + ")");
    case State::kBusy:
      return "The score board is busy" +
             (status.retryAfter > 0 ? ": try again in " + std::to_string(status.retryAfter) + " s"
                                    : std::string());
    case State::kFailed: break;
  }
  return "Not sent: " + status.message;
}

void ReplayGame::SendToBoardOrAskName(const ReplayListing& entry) {
  const auto known = board.names.find(entry.path);
  if (known != board.names.end()) {
    SendReplayToBoard(entry.path, NameText(known->second));
    return;
  }
  // No name for that game yet: the name entry asks, then comes back here.
  board.awaitingName = entry.path;
  board.scoreBefore = score;
  score = entry.finalScore;
  nameEntry.forBoard = true;
  nameEntry.keyboardCursor = 0;
  nameEntry.keyboardRepeat = 1;
  nameEntry.editPosition = 0;
  nameEntry.name.fill(kBlankGlyph);
  replayScreen.lastWatched = entry.path;  // the list finds it again afterwards
  ChangeScene(Scene::kNameEntry);
}

void ReplayGame::SendReplayToBoard(const std::string& path, const std::string& name) {
  // A file that cannot be read is sent as nothing, which the platform refuses to send.
  board.tickets[path] = SendToBoard(platform::ReadWholeFile(path.c_str(), kLargestReplay), name);
}

void ReplayGame::ReportBoardEnds() {
  using State = BoardStatus::State;
  for (const auto& [path, ticket] : board.tickets) {
    if (board.reported.contains(ticket)) continue;
    const BoardStatus status = BoardSendStatus(ticket);
    if (status.state == State::kSending || status.state == State::kQueued ||
        status.state == State::kVerifying) {
      continue;
    }
    board.reported.insert(ticket);
    std::fprintf(stderr, "zandrelle: %s: %s\n", path.c_str(), BoardStatusLine(status).c_str());
  }
}

void ReplayGame::RankingNameEntered() {
  if (!replays.lastWritten.empty()) board.names[replays.lastWritten] = nameEntry.name;
}

void ReplayGame::BoardNameEntered(bool entered) {
  nameEntry.forBoard = false;
  score = board.scoreBefore;
  StopSound(SoundHandle(Sound::kNameEntryMusic));
  if (entered) {
    board.names[board.awaitingName] = nameEntry.name;
    SendReplayToBoard(board.awaitingName, NameText(nameEntry.name));
  }
  board.awaitingName.clear();
  ChangeScene(Scene::kReplays);
}
