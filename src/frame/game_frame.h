// The skeleton of the program: the base class that owns start-up, the main loop and the scene
// change, with one virtual operation per step a game fills in, and the frame-wide state every
// screen reads (frame count, scene start time, measured frame rate, speed scaling).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "frame/replay_hooks.h"

// Scene numbers. The numbers themselves are part of the game's rules (and of the runner's output).
enum class Scene : int32_t {
  kLogo = 0,
  kTitle = 1,
  kPlay = 2,
  kRanking = 3,
  kConfig = 4,
  kGameOver = 5,
  kGameClear = 6,
  kNameEntry = 7,
  kQuit = 8,
  kReplays = 9,    // the list of recorded games, reached from the title with R
  kControls = 10,  // keys, controller buttons and options, reached from the title with K
};

// The scenes of one game: play and the two screens that end it.
inline bool InGame(int32_t scene) {
  const auto s = static_cast<Scene>(scene);
  return s == Scene::kPlay || s == Scene::kGameOver || s == Scene::kGameClear;
}

// Frame-wide state, one instance for the whole program.
extern uint32_t frameCounter;                   // frames completed; +1 before each present
extern uint32_t sceneStartMillis;               // NowMillis at the last scene change
extern float measuredFps;                       // frames per second, renewed every 60 frames
extern std::array<float, 1000> speedScaleTable; // ScaleSpeed's table, filled at start-up
extern bool qualifiesForRanking;                // set by the game-over screen

// A speed per sixtieth of a second (|x| < 100, steps of 0.1) as a distance per measured frame.
// Every mover calls it in every update, so it is inline.
inline float ScaleSpeed(float x) {
  const auto k = static_cast<int16_t>(static_cast<int32_t>(x * 10));
  // Callers stay below 100 in size; a larger value is held at the table's end, never read past it.
  auto entry = [](int index) { return speedScaleTable[index < 0 ? 0 : (index > 999 ? 999 : index)]; };
  return x >= 0 ? entry(k) : -entry(-k);
}
// Fills speedScaleTable from a mean frame period in milliseconds.
void BuildSpeedScaleTable(float meanFrameMillis);

class GameFrame {
 public:
  GameFrame() = default;
  virtual ~GameFrame() = default;
  GameFrame(const GameFrame&) = delete;
  GameFrame& operator=(const GameFrame&) = delete;

  // The whole life of the program. -1 when the platform cannot start.
  int Run();
  // The one way any scene changes the scene number.
  void ChangeScene(Scene newScene);

  virtual void LoadResources() {}
  virtual void WriteSaveFile(Scene leavingScene) { (void)leavingScene; }
  virtual void EnterLogo() {}
  virtual void EnterTitle() {}
  virtual void EnterPlay() {}
  virtual void EnterNameEntry() {}
  virtual void LogoScene();
  virtual void TitleScene();
  virtual void PlayScene();
  virtual void RankingScene();
  virtual void NameEntryScene();
  virtual void ConfigScene();
  virtual void GameClearScene();
  virtual void GameOverScene();
  virtual void EnterControls() {}
  virtual void ControlsScene() {}
  // After the main loop (and the replays' EndOfRun), before the platform ends.
  virtual void EndOfRun() {}

  // The first scene after start-up: the logo, or play when a replay starts in its place.
  void StartFirstScene();
  // Whether the pause may offer to give the game up (not while a replay plays).
  bool MayGiveUp() const { return replayHooks == nullptr || !replayHooks->Playing(); }
  // Pause requests act in play only, and in every scene of a game while a replay is watched.
  bool MayPause() const;
  // Whether the pause may offer to play again from the start point (a practice game).
  bool MayRestart() const { return replayHooks != nullptr && replayHooks->MayRestart(); }

  // One frame of the scene as the main loop runs it, without drawing or presenting anything:
  // what a replay that jumps plays up to the frame it jumps to.
  void RunUnseenFrame();

  int32_t scene = 0;           // a Scene's number; the loop runs nothing for 8 or outside 0-10
  bool paused = false;         // play stands still: no update, no frame count, the clock held
  // The player gave the game up from the pause: the next play frame ends it as if the last ship
  // were lost.
  bool giveUpRequested = false;
  // The player asked the pause for a practice game's start point again: the next frame begins
  // there.
  bool restartRequested = false;
  int32_t fpsWindowStart = 0;  // NowMillis at the first frame of the 60-frame window
  bool quitRequested = false;
  int32_t largeFont = -1;  // default face, size 100
  int32_t smallFont = -1;  // default face, size 32
  // The pause's pictures: the word, and the lines of keys that resume, give up and quit. Without
  // them the pause writes its word and keys with the fonts above.
  int32_t pauseWord = -1;
  std::array<int32_t, 3> pauseLines{-1, -1, -1};

  // Called after every presented frame (the headless runner prints state and stops runs here).
  // Returning false ends the main loop as Escape would.
  std::function<bool(GameFrame&)> afterFrame;
  // The replays: every game recorded, a replay played or watched, the replays screen. Not owned;
  // null plays every game unrecorded.
  ReplayHooks* replayHooks = nullptr;
  // True when a load failure ended the start-up.
  bool loadFailed = false;
  // A replay's speed table: the calibration still paces the first frames, but play (and what the
  // resources derive from the table) uses this one.
  std::optional<std::array<float, 1000>> recordedSpeedScale;
  // The table the display's own calibration gave, before a replay's took its place.
  std::array<float, 1000> calibratedSpeedScale{};

 protected:
  void CalibrateSpeedScale();
  void MeasureFrameRate();
  void RunScene();
  // Pause: toggled by the pause key, begun by a lost focus, in play only.
  void FollowPauseRequests();
  void SetPaused(bool pause);
  // The second button, pressed while paused (after a paused frame without it), gives the game up.
  void FollowGiveUpRequest();
  // The third button, pressed and let go while paused in a practice game, plays again from its
  // start point.
  void FollowRestartRequest();
  void DrawPauseScreen();
  // The replays' marks (a watched replay's, a practice's), over the frame or the pause screen.
  void DrawReplayMarks();
  bool giveUpArmed_ = false;  // a paused frame without the second button has passed
  bool restartArmed_ = false;  // a paused frame without the third button has passed
  bool restartPressed_ = false;  // then the third button went down: it restarts where it comes up
  void DrawDarkening();
};
