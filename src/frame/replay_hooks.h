// A replay's whole contract with the main loop: what the loop asks of the replays at its fixed
// points, when the game has them (GameFrame::replayHooks, which the replays layer sets). Without
// them every game plays unrecorded and the replays screen shows nothing.
#pragma once

class ReplayHooks {
 public:
  virtual ~ReplayHooks() = default;

  // Instead of the first scene: true when a replay to play starts play in its place.
  virtual bool StartInstead() = 0;
  // Each frame that runs a scene begins with BeginFrame and ends, after its present, with
  // EndFrame; EndOfRun comes after the main loop, before the platform ends.
  virtual void BeginFrame() = 0;
  virtual void EndFrame() = 0;
  virtual void EndOfRun() = 0;
  // A replay plays (then the game may not be given up), and a person watches it: it may pause in
  // every scene of the game.
  virtual bool Playing() const = 0;
  virtual bool Watched() const = 0;
  // The words of the way out the pause offers in place of giving up (a watched replay's way back,
  // sheet::hint's words), or none.
  virtual const char* PauseLeaveWords() const = 0;
  // A practice game (a level practice, a replay taken over): the pause may offer to play again from
  // its start point; the main loop then sets GameFrame::restartRequested, and BeginFrame starts it.
  virtual bool MayRestart() const = 0;
  // Drawn over every frame and over the pause: a watched replay's marks, a practice's mark.
  virtual void DrawMarks() = 0;
  // In each frame the pause holds, before the pause screen: true ends the pause (the watcher's
  // keys asked for a jump, or to leave).
  virtual bool PausedFrame() = 0;
  // The replays screen: its pictures, loaded with the shell's; entering it; one frame of it.
  virtual void LoadPictures() = 0;
  virtual void EnterScreen() = 0;
  virtual void ScreenFrame() = 0;
};
