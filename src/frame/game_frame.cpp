// Start-up, the main loop with its fixed order per frame, the scene change, the brightness
// darkening, the frame-rate measurement and the speed calibration; plus the placeholder scene
// bodies a game that overrides nothing would show.
#include "frame/game_frame.h"

#include <cstdio>
#include <string>

#include "frame/key_hints.h"
#include "frame/load_failure.h"
#include "platform/platform.h"
#include "records/save_file.h"

// Run prepares the window, platform, speed table and resources in that order, then loops until a
// quit condition or afterFrame ends it. Each pass draws either the pause screen or the body of the
// current scene, picked by the number in scene, which ChangeScene replaces. The scene bodies and
// the Follow methods steer the loop through flags such as paused, giveUpRequested and
// quitRequested. A game overrides the virtual bodies and Enter hooks, and replayHooks may be null,
// so each use tests it first.
uint32_t frameCounter = 0;
uint32_t sceneStartMillis = 0;
float measuredFps = 0;
// Holds zeros until the table is built, so ScaleSpeed answers 0 for any speed before Run has
// calibrated.
std::array<float, 1000> speedScaleTable{};
bool qualifiesForRanking = false;

namespace {
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kCalibrationFrames = 30;
constexpr const char* kWindowTitle = "Zandrelle";
constexpr const char* kLoadFailureCaption = "Error Message!";
constexpr const char* kLoadFailureText = "画像の読み込みに失敗しました。";

// The pause screen: the last frame darkened by this opacity, the word and the keys over it.
constexpr int kPauseDimming = 144;
constexpr int kPausedX = 113;
constexpr int kPausedY = 150;
constexpr int kPauseKeysX = 143;
constexpr int kPauseKeysY = 290;
constexpr const char* kPauseKeysText = "P: resume     X: give up     Esc: quit";
// The pictures, in the middle: the word, then the lines of keys one under another.
constexpr int kPauseWordX = 96;
constexpr int kPauseWordY = 112;
constexpr int kPauseLineX = kPauseWordX + 32;
constexpr int kPauseLinesY = kPauseWordY + 128;
constexpr int kPauseLineHeight = 32;

// The panel that sets the pause's words apart from whatever the kept frame shows under them (a
// game-over picture, a banner): a darker band across the screen, edged like the replay's plates.
constexpr int kPausePanelOpacity = 160;
constexpr int kPausePanelEdgeOpacity = 204;
constexpr int kPausePanelMargin = 8;

// Both edges are one pixel high and lie inside the band, over its first and last rows. Blending is
// switched off at the end so that what is drawn next is not translucent.
void DrawPausePanel(int top, int bottom) {
  SetBlend(BlendMode::kAlpha, kPausePanelOpacity);
  FillBox(0, top, kScreenWidth, bottom, MakeColor(4, 8, 24), 1);
  SetBlend(BlendMode::kAlpha, kPausePanelEdgeOpacity);
  FillBox(0, top, kScreenWidth, top + 1, MakeColor(64, 128, 208), 1);
  FillBox(0, bottom - 1, kScreenWidth, bottom, MakeColor(64, 128, 208), 1);
  SetBlend(BlendMode::kNone, 0);
}

// Opacity of the darkening box for a brightness 0-100 (truncated toward zero).
int DarkeningOpacity(int16_t level) { return static_cast<int>((100 - level) * 1.6); }

void DrawPlaceholder(int font, const char* first, const char* second) {
  const uint32_t white = MakeColor(255, 255, 255);
  DrawTextWithFont(80, 20, first, white, font, 0, 0);
  DrawTextWithFont(80, 60, second, white, font, 0, 0);
}

// The placeholder scenes compare this with ==, so their button must be the only one down; the
// pause methods mask it with &, so other held buttons do not matter.
uint16_t PadState() { return static_cast<uint16_t>(ReadPad(0x1001)); }
}  // namespace

void BuildSpeedScaleTable(float meanFrameMillis) {
  speedScaleTable[0] = 0;
  for (int i = 1; i < 1000; ++i) {
    speedScaleTable[i] = static_cast<float>(((i / 16.67) * meanFrameMillis) * 0.1);
  }
}

int GameFrame::Run() {
  ReadSaveFile();
  if (windowMode != 10) SetWindowed(1);
  if (windowMode == 8) SetWindowScale(0.75);
  SetWindowTitle(kWindowTitle);
  SetScreenMode(kScreenWidth, kScreenHeight, 32, 60);
  if (PlatformInit() == -1) return -1;
  SelectBackBuffer(-2);
  CalibrateSpeedScale();
  // The measured table is copied before a replay's table overwrites it. Both steps precede
  // LoadResources, because resources may derive values from speedScaleTable.
  calibratedSpeedScale = speedScaleTable;
  if (recordedSpeedScale) speedScaleTable = *recordedSpeedScale;

  quitRequested = false;
  largeFont = MakeFont(nullptr, 100, 9, 3, -1, -1, 0, -1, -1);
  smallFont = MakeFont(nullptr, 32, 9, 3, -1, -1, 0, -1, -1);
  try {
    LoadResources();
  } catch (const LoadFailure& failure) {
    // Run returns 0 here as it does after a normal end, so this flag is how a caller tells the two
    // apart.
    loadFailed = true;
    std::fprintf(stderr, "zandrelle: cannot load %s: %s\n", failure.file.c_str(),
                 failure.reason.c_str());
    ShowErrorMessage(kLoadFailureCaption, kLoadFailureText);
    return 0;
  }

  StartFirstScene();

  for (;;) {
    if (PumpMessages() != 0) break;
    if (IsKeyDown(kKeyEscape) != 0) break;
    if (quitRequested) break;
    FollowPauseRequests();
    // Each step tests paused again because the one before may have ended the pause; the scene then
    // runs in this same pass.
    if (paused) FollowGiveUpRequest();
    if (paused) FollowRestartRequest();
    // The keys of a watched replay may end the pause.
    if (paused && replayHooks != nullptr && replayHooks->PausedFrame()) SetPaused(false);
    // A paused pass skips RunScene, the frame count and the replay's BeginFrame and EndFrame, so a
    // pause of any length adds no frames to the game.
    if (paused) {
      DrawPauseScreen();
      DrawReplayMarks();
      PresentFrame();
      if (afterFrame && !afterFrame(*this)) break;
      continue;
    }
    if (replayHooks != nullptr) replayHooks->BeginFrame();
    ClearScreen();
    RunScene();
    MeasureFrameRate();
    // Drawn before the darkening, so the marks dim with the scene; on the pause screen they go
    // over the dimming instead.
    DrawReplayMarks();
    DrawDarkening();
    frameCounter += 1;
    PresentFrame();
    if (replayHooks != nullptr) replayHooks->EndFrame();
    if (afterFrame && !afterFrame(*this)) break;
  }
  // Leaving the loop from a pause must still release the clock and the sounds, before the
  // end-of-run hooks are called.
  if (paused) SetPaused(false);
  if (replayHooks != nullptr) replayHooks->EndOfRun();
  EndOfRun();
  PlatformEnd();
  return 0;
}

void GameFrame::DrawDarkening() {
  // Brightness 100 gives opacity 0, 50 gives 80 and 0 gives 160.
  SetBlend(BlendMode::kAlpha, DarkeningOpacity(brightness));
  FillBox(0, 0, kScreenWidth, kScreenHeight, MakeColor(0, 0, 0), 1);
  SetBlend(BlendMode::kNone, 0);
}

// Keeps the main loop's order: the rate is measured before the count goes up, so the 60-frame
// windows start on the same counts as in drawn frames.
void GameFrame::RunUnseenFrame() {
  RunScene();
  MeasureFrameRate();
  frameCounter += 1;
}

bool GameFrame::MayPause() const {
  if (replayHooks != nullptr && replayHooks->Watched()) return InGame(scene);
  return scene == static_cast<int32_t>(Scene::kPlay);
}

void GameFrame::DrawReplayMarks() {
  if (replayHooks != nullptr) replayHooks->DrawMarks();
}

void GameFrame::StartFirstScene() {
  if (replayHooks != nullptr && replayHooks->StartInstead()) return;
  // Set directly, since scene already starts as kLogo and ChangeScene would return early without
  // calling EnterLogo.
  scene = static_cast<int32_t>(Scene::kLogo);
  sceneStartMillis = NowMillis();
  EnterLogo();
}

void GameFrame::FollowPauseRequests() {
  // Taken before MayPause is asked, so a request made where pausing is not allowed is dropped
  // rather than acted on later.
  const int requests = TakePauseRequests();
  if (!MayPause()) return;
  bool pause = paused;
  if ((requests & kPauseToggle) != 0) pause = !pause;
  // Tested after the toggle, so losing focus wins: if both arrive while paused, pause goes false,
  // then true again, and nothing changes.
  if ((requests & kPauseFocusLost) != 0) pause = true;
  if (pause != paused) SetPaused(pause);
}

void GameFrame::FollowGiveUpRequest() {
  if (!MayGiveUp()) return;
  // A button already held when the pause began must first be seen up; only a fresh press gives up.
  if ((PadState() & actionButton2) == 0) {
    giveUpArmed_ = true;
  } else if (giveUpArmed_) {
    giveUpRequested = true;
    SetPaused(false);
  }
}

void GameFrame::FollowRestartRequest() {
  if (!MayRestart()) return;
  // It acts where the button comes up again, so the game restarted does not begin with it held
  // (the third button is the bomb's).
  const bool down = (PadState() & actionButton3) != 0;
  // With the button held as the pause begins, nothing happens until it comes up (armed), goes down
  // (pressed) and comes up again, which restarts.
  if (!down && restartPressed_) {
    restartRequested = true;
    SetPaused(false);
  } else if (!down) {
    restartArmed_ = true;
  } else if (restartArmed_) {
    restartPressed_ = true;
  }
}

void GameFrame::SetPaused(bool pause) {
  paused = pause;
  // Cleared on both entering and leaving, so every pause has to arm its buttons anew.
  giveUpArmed_ = false;
  restartArmed_ = false;
  restartPressed_ = false;
  HoldClock(pause);
  PauseSounds(pause ? 1 : 0);
  // The back buffer still holds the frame last presented: the pause screen is drawn over it.
  if (pause) KeepFrame();
}

void GameFrame::DrawPauseScreen() {
  // Starting from the kept frame on each pass keeps the translucent layers from piling up darker
  // and darker.
  DrawKeptFrame();
  SetBlend(BlendMode::kAlpha, kPauseDimming);
  FillBox(0, 0, kScreenWidth, kScreenHeight, MakeColor(0, 0, 0), 1);
  SetBlend(BlendMode::kNone, 0);
  if (pauseWord == -1) {
    const uint32_t white = MakeColor(255, 255, 255);
    const uint32_t black = MakeColor(0, 0, 0);
    DrawPausePanel(kPausedY - 14, kPauseKeysY + 46);
    DrawTextWithFont(kPausedX, kPausedY, "PAUSED", white, largeFont, black, 0);
    DrawTextWithFont(kPauseKeysX, kPauseKeysY, kPauseKeysText, white, smallFont, black, 0);
    return;
  }
  const char* leave = replayHooks != nullptr ? replayHooks->PauseLeaveWords() : nullptr;
  // A practice's restart is a line of its own under the others.
  const int lines = (MayGiveUp() || leave != nullptr ? 3 : 2) + (MayRestart() ? 1 : 0);
  // The top is 112 - 8 = 104; with three lines the bottom is 240 + 96 + 8 = 344, and a restart
  // line moves it to 376.
  DrawPausePanel(kPauseWordY - kPausePanelMargin,
                 kPauseLinesY + lines * kPauseLineHeight + kPausePanelMargin);
  DrawImage(kPauseWordX, kPauseWordY, pauseWord, 1);
  const char* words[3] = {sheet::hint::kResume, sheet::hint::kGiveUp, sheet::hint::kQuit};
  int y = kPauseLinesY;
  for (size_t i = 0; i < pauseLines.size(); ++i) {
    const HintPlace place{kPauseLineX, y, sheet::kPauseLines[i].width, kPauseLineHeight,
                          HintAlign::kCenter, 0, HintFont::kPrompt, false};
    if (words[i] == sheet::hint::kGiveUp && !MayGiveUp()) {
      // Skipping without advancing y closes the gap, in step with the line count that sized the
      // panel.
      if (leave == nullptr) continue;
      DrawHintText(ActingHint(leave), kPauseLineX, y, place);
    } else {
      DrawKeyHint(pauseLines[i], kPauseLineX, y, words[i], place);
    }
    y += kPauseLineHeight;
  }
  if (MayRestart()) {
    DrawHintText(ActingHint(sheet::hint::kRestart), kPauseLineX, y,
                 {kPauseLineX, y, sheet::kPauseLines[0].width, kPauseLineHeight,
                  HintAlign::kCenter, 0, HintFont::kPrompt, false});
  }
}

// A body that calls ChangeScene finishes its own frame first; the new scene's body runs from the
// next one.
void GameFrame::RunScene() {
  switch (static_cast<Scene>(scene)) {
    case Scene::kLogo: LogoScene(); break;
    case Scene::kTitle: TitleScene(); break;
    case Scene::kPlay: PlayScene(); break;
    case Scene::kRanking: RankingScene(); break;
    case Scene::kConfig: ConfigScene(); break;
    case Scene::kGameOver: GameOverScene(); break;
    case Scene::kGameClear: GameClearScene(); break;
    case Scene::kNameEntry: NameEntryScene(); break;
    case Scene::kReplays:
      if (replayHooks != nullptr) replayHooks->ScreenFrame();
      break;
    case Scene::kControls: ControlsScene(); break;
    default: break;  // quit, or a number outside 0-10: nothing runs
  }
}

void GameFrame::ChangeScene(Scene newScene) {
  // Asking for the current scene does nothing: its start time is kept and its Enter hook is not
  // called again.
  if (static_cast<int32_t>(newScene) == scene) return;
  const auto from = static_cast<Scene>(scene);
  if (newScene == Scene::kTitle && (from == Scene::kRanking || from == Scene::kConfig)) {
    WriteSaveFile(from);
  }
  scene = static_cast<int32_t>(newScene);
  // Set before the Enter hooks, so they already see the new scene and its start time.
  sceneStartMillis = NowMillis();
  if (newScene == Scene::kLogo) EnterLogo();
  if (newScene == Scene::kTitle) EnterTitle();
  if (newScene == Scene::kPlay) EnterPlay();
  if (newScene == Scene::kNameEntry) EnterNameEntry();
  if (newScene == Scene::kReplays && replayHooks != nullptr) replayHooks->EnterScreen();
  if (newScene == Scene::kControls) EnterControls();
  // The frame in progress is still drawn and presented; the loop stops at its next check.
  if (newScene == Scene::kQuit) quitRequested = true;
}

void GameFrame::CalibrateSpeedScale() {
  uint32_t t0 = NowMillis();
  float sum = 0;
  for (int i = 0; i < kCalibrationFrames; ++i) {
    PresentFrame();
    const uint32_t t = NowMillis();
    // The differences add up to the whole elapsed time, so millisecond rounding does not build up:
    // 30 presents in 500 ms give a mean of about 16.67.
    sum += static_cast<float>(t - t0);
    t0 = t;
  }
  BuildSpeedScaleTable(sum / kCalibrationFrames);
}

void GameFrame::MeasureFrameRate() {
  if (frameCounter % 60 == 0) fpsWindowStart = static_cast<int32_t>(NowMillis());
  if (frameCounter % 60 == 59) {
    // The unsigned subtraction undoes the signed storage of fpsWindowStart, even past the signed
    // range. An elapsed time of 1000 ms gives 60.
    const uint32_t elapsed = NowMillis() - static_cast<uint32_t>(fpsWindowStart);
    measuredFps = static_cast<float>(1000.0 / (elapsed / 60.0));
  }
}

void GameFrame::LogoScene() {
  if (PadState() == actionButton1) ChangeScene(Scene::kTitle);
}

void GameFrame::TitleScene() {
  if (PadState() == actionButton1) ChangeScene(Scene::kPlay);
}

void GameFrame::PlayScene() {
  DrawPlaceholder(smallFont, "push X to GAMEOVER", "push C to GAMECLEAR");
  const uint16_t pad = PadState();
  if (pad == actionButton2 || giveUpRequested) ChangeScene(Scene::kGameOver);
  // Cleared in each play frame, so one request ends only one game.
  giveUpRequested = false;
  if (pad == actionButton3) ChangeScene(Scene::kGameClear);
}

void GameFrame::RankingScene() {
  DrawPlaceholder(smallFont, "This screen is RANKING.", "Push Z Key to TITLE.");
  if (PadState() == actionButton1) ChangeScene(Scene::kTitle);
}

void GameFrame::NameEntryScene() {
  DrawPlaceholder(smallFont, "This screen is NAME ENTRY.", "Push Z Key to TITLE.");
  if (PadState() == actionButton1) ChangeScene(Scene::kTitle);
}

void GameFrame::ConfigScene() {
  DrawPlaceholder(smallFont, "This screen is CONFIG.", "Push Z Key to TITLE.");
  if (PadState() == actionButton1) ChangeScene(Scene::kTitle);
}

void GameFrame::GameClearScene() {
  // Counts from sceneStartMillis, which ChangeScene set on arrival, so the screen stays for just
  // over five seconds.
  if (NowMillis() - sceneStartMillis > 5000) ChangeScene(Scene::kTitle);
}

void GameFrame::GameOverScene() {
  if (NowMillis() - sceneStartMillis > 5000)
    ChangeScene(qualifiesForRanking ? Scene::kNameEntry : Scene::kTitle);
}
