// The game with its replays: every game recorded and written to replays/, a replay played or
// watched in place of the logo and title, and the replays screen. The programs make this one; the
// layers below know the replays only through the main loop's contract (frame/replay_hooks.h).
#pragma once

#include <cstdint>
#include <string>

#include "frame/replay_hooks.h"
#include "replays/board_sending.h"
#include "replays/replay_file.h"
#include "replays/replay_folder.h"
#include "replays/replay_screen.h"
#include "replays/replay_session.h"
#include "shell/shoot_game.h"

class ReplayGame : public ShootGame {
 public:
  ReplayGame() { replayHooks = &hooks_; }

  // The game's resources; the replays screen's lines use the shell's list fonts.
  void LoadResources() override;

  // Plays the replay instead of the logo and title; watching: in the window, for a person.
  void PlayReplay(Replay replay, bool watching);

  // The replays screen (replay_screen.cpp): its pictures, entering it, one frame of it, and the
  // marks over a watched replay (the REPLAY badge, the progress bar and the keys).
  void LoadReplayPictures();
  void EnterReplays();
  void ReplaysScene();
  void DrawReplayMarks();
  // The pause's way out of a watched replay: back to the list, or to the title.
  const char* PauseLeaveWords() const;
  // The replays screen's question before a delete: Z deletes (or asks again for a ranked game's
  // replay), X keeps.
  void FollowDeleteQuestion(uint16_t pad);
  // The score board (board_sending.cpp): sends the replay with the name entered after its game,
  // or asks for one first with the name entry.
  void SendToBoardOrAskName(const ReplayListing& entry);
  void SendReplayToBoard(const std::string& path, const std::string& name);
  // Says on standard error, once each, how the sendings that came to an end ended.
  void ReportBoardEnds();

  // Practice as the replays see it (replay_practice.cpp): the take-over key is offered too; the
  // level a game of the player's own reached is noted (never a practice's, never a replay's); a
  // practice game ends, plays again from its start point when the pause asks, and shows its mark.
  void OfferPractice() override;
  void NoteLevelReached();
  void EndPractice();
  bool MayRestartPractice() const;
  void RestartPractice();
  void DrawPracticeMark();

  // Every game recorded; a replay to play instead of the logo and title.
  ReplaySession replays;
  ReplayScreen replayScreen;
  BoardSending board;  // replays sent to the score board from the replays screen

 protected:
  // The name entry's end: the name is kept for the replay of the game just ended, or the replay
  // waiting for a name is sent (board_sending.cpp).
  void RankingNameEntered() override;
  void BoardNameEntered(bool entered) override;

 private:
  // The main loop's side of the replays, handed to GameFrame.
  class Hooks : public ReplayHooks {
   public:
    explicit Hooks(ReplayGame& game) : game_(game) {}
    bool StartInstead() override;
    void BeginFrame() override;
    void EndFrame() override;
    void EndOfRun() override { game_.replays.EndOfRun(game_); }
    bool Playing() const override { return game_.replays.playing.has_value(); }
    bool Watched() const override { return game_.replays.playing && game_.replays.watching; }
    const char* PauseLeaveWords() const override { return game_.PauseLeaveWords(); }
    bool MayRestart() const override { return game_.MayRestartPractice(); }
    void DrawMarks() override;
    bool PausedFrame() override { return game_.replays.PausedFrame(); }
    void LoadPictures() override { game_.LoadReplayPictures(); }
    void EnterScreen() override { game_.EnterReplays(); }
    void ScreenFrame() override { game_.ReplaysScene(); }

   private:
    ReplayGame& game_;
  };
  Hooks hooks_{*this};
};
