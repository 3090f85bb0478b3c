// The platform layer: every window, drawing, font, sound, input, clock and chance service the game
// uses. Game code reaches the outside world only through these operations (and the C file functions
// for save.dat). Each call forwards to one active backend: the SDL window, the headless runner, or
// a test's recording backend. Handles are plain integers; -1 means a load failed.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- Window and frame ---------------------------------------------------------------------------

// Ask for a window instead of full screen (1) or full screen (0). Called before PlatformInit.
void SetWindowed(int windowed);
// Scale of the window's client area relative to the 640 x 480 screen. Called before PlatformInit.
void SetWindowScale(double scale);
// The window caption. Called before PlatformInit.
void SetWindowTitle(const char* title);
// Size, colour depth and refresh rate of the screen the game draws on. Called before PlatformInit.
void SetScreenMode(int width, int height, int colourBits, int refreshHz);
// Starts window, drawing, sound and input: 0 on success, -1 on failure.
int PlatformInit();
// Releases every image, sound and font and closes the window.
int PlatformEnd();
// Drawing goes to the back buffer (-2) that PresentFrame shows.
void SelectBackBuffer(int buffer);
// Handles the window's events; non-zero once the window was closed or the system asks us to end.
int PumpMessages();
// The back buffer becomes black.
void ClearScreen();
// Shows the back buffer. Waits for the display's vertical blank, or paces itself to the refresh
// rate where the display gives no such wait: this is the game's only pacing.
void PresentFrame();
// Keeps a copy of the back buffer (the frame last presented, before the next ClearScreen);
// DrawKeptFrame copies it back, so a still picture can be drawn over again (the pause).
void KeepFrame();
void DrawKeptFrame();

// ---- Pictures -----------------------------------------------------------------------------------

// Key of a packed resource archive; a setting, no archive is needed for plain files.
void SetArchiveKey(const char* key);
// A picture from a BMP or JPEG file: a handle, or -1 when the file cannot be read.
int LoadImageFile(const char* path, int flags);
// Cuts the picture into a grid of cellWidth x cellHeight cells and writes the handles of the first
// `total` cells, row by row from the top-left, into handles: 0, or -1 when the file cannot be read.
int LoadImageCells(const char* path, int total, int columns, int rows, int cellWidth,
                   int cellHeight, int* handles, int flags);
// A new handle that shows that rectangle of the source picture; shares the source's pixels.
int CutSubImage(int x, int y, int width, int height, int source);
// Draws the picture with its top-left corner at (x, y) in the current blend mode and tint. With
// transparent 1 the picture's transparent pixels are left out; with 0 the rectangle is opaque.
void DrawImage(int x, int y, int handle, int transparent);
// Draws the picture scaled and turned by angle radians (clockwise on screen for a positive angle)
// about its own centre, which is placed at (cx, cy). mirror 1 flips it left to right.
void DrawImageRotated(int cx, int cy, double scale, double angle, int handle, int transparent,
                      int mirror);
// Draws the whole picture stretched to the rectangle from (x1, y1) to (x2, y2).
void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, int transparent);
// Maps the whole picture onto the quadrilateral with corners top-left, top-right, bottom-right,
// bottom-left of the picture.
void DrawImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                   int handle, int transparent);
// A rectangle from (x1, y1) to (x2, y2), x2 and y2 excluded, filled when filled is 1, else
// outlined.
void FillBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled);
// A colour from three components 0-255.
uint32_t MakeColor(int r, int g, int b);
// How later drawings meet what is already drawn; the numbers are the modes' own.
enum class BlendMode : int {
  kNone = 0,      // the picture replaces the screen
  kAlpha = 1,     // mixed in at opacity param
  kAdd = 2,       // added at strength param
  kSubtract = 3,  // subtracted at strength param
};
// Mode of all later drawings. The param is clamped to 0-255.
void SetBlend(BlendMode mode, int param);
// Every later drawing's colour is multiplied by r/255, g/255, b/255 (each clamped to 0-255).
void SetTint(int r, int g, int b);

// ---- Text ---------------------------------------------------------------------------------------

// A font handle. A null face means the default face (DejaVu Sans); type 3 is anti-aliased with an
// edge. The trailing arguments are accepted for the game's calls and have no further meaning.
int MakeFont(const char* face, int size, int thickness, int type, int charSet, int edgeSize,
             int italic, int reserved1, int reserved2);
// The text with its top-left corner at (x, y), with an edge of edgeColour; vertical 0 only.
void DrawTextWithFont(int x, int y, const char* text, uint32_t colour, int font,
                      uint32_t edgeColour, int vertical);
// Appends printf-style text to a debug text shown over every frame from then on.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The length of the debug text, and a cut back to an earlier length (what a watched replay's
// mismatch notice added goes when the replay is left).
size_t DebugTextLength();
void TrimDebugText(size_t length);

// ---- Sound --------------------------------------------------------------------------------------

// A sound from a WAV or MP3 file, playable `voices` times at once: a handle, or -1.
int LoadSoundFile(const char* path, int voices, int reserved);
// playType 1 plays once in the background, 3 loops until stopped; fromStart 1 restarts.
int StartSound(int handle, int playType, int fromStart);
// Stops every voice of the sound; -1 is ignored.
int StopSound(int handle);
// Moves the music playing from this handle to `millis` from its start (a looped piece wraps at its
// length); anything else is ignored: a watched replay's jump lands in step with its music.
void SetMusicPosition(int handle, uint32_t millis);
// Volume 0-255 (perceptual; larger values clamp to 255) for later plays and a play in progress.
int SetSoundVolume(int volume, int handle);
// Pauses (1) every effect and the music where they are, or resumes them (0) from there.
void PauseSounds(int paused);

// ---- Input, time and chance ---------------------------------------------------------------------

// Pad state bits, keyboard and first controller together.
constexpr int kPadDown = 0x1;
constexpr int kPadLeft = 0x2;
constexpr int kPadRight = 0x4;
constexpr int kPadUp = 0x8;
constexpr int kPadButton1 = 0x10;  // Z
constexpr int kPadButton2 = 0x20;  // X
constexpr int kPadButton3 = 0x40;  // C
constexpr int kKeyEscape = 1;
constexpr int kKeyTab = 15;  // fast-forward while a replay is watched
constexpr int kKeyReplays = 19;  // R, or a controller's Back (Select): the replays screen
constexpr int kKeyControls = 20;  // K, or a controller's Y: the controls screen
constexpr int kKeyDelete = 21;  // Delete, or a controller's Y: deletes the replay chosen
constexpr int kKeyPractice = 38;  // L, or a controller's X: the title's level practice

// ReadPad(0x1001): the pad state above in the low 16 bits.
int ReadPad(int which);
// Non-zero while the key is held (or went down since the frame began): kKeyEscape, kKeyTab,
// kKeyReplays, kKeyControls, kKeyDelete or kKeyPractice.
int IsKeyDown(int key);
// A millisecond clock; differences are taken modulo 2^32. It stands still while held (below).
uint32_t NowMillis();
// Holds (true) or releases (false) the game's clock: while held NowMillis stands still, and once
// released it goes on from where it stood, so the game never sees the held time (the pause).
void HoldClock(bool held);

// Pause requests since the last call, as bits: the pause key or the controller's Start went down
// (a toggle), or the window lost the keyboard focus (a pause only; the player may turn it off).
constexpr int kPauseToggle = 0x1;
constexpr int kPauseFocusLost = 0x2;
int TakePauseRequests();
// The first keyboard key bound to a pad bit above (kPadDown ... kPadButton3) or to the pause
// (kPauseKeyBinding), by the name SDL gives it ("Z", "Space", "Left Shift"); empty when no key is
// bound to it. The window follows zandrelle.ini; elsewhere the keys are today's: Up, Down, Left,
// Right, Z, X, C and P.
constexpr int kPauseKeyBinding = 0x10000;
std::string BoundKeyName(int binding);
// True when the last key or button that went down was a controller's: hints then name the
// controller's buttons, until the next key press.
bool ControllerUsedLast();
// The controller button bound to a pad bit or to the pause, by SDL's name for it in capitals ("A",
// "START", "DPUP"); empty when none is bound. Elsewhere than the window, today's buttons.
std::string BoundButtonName(int binding);

// Menu keys that no binding takes away: the arrow keys, Return and keypad Enter, the controller's
// d-pad (and left stick), A and B. ReadMenuInput gives the pad state as ReadPad does, except that
// these give only their menu meaning, whatever they are bound to: their direction, kMenuConfirm
// (Return, keypad Enter, A) or kMenuBack (B).
constexpr int kMenuConfirm = 0x10000;
constexpr int kMenuBack = 0x20000;
int ReadMenuInput();

// ---- The player's controls and options (the controls screen; kept in zandrelle.ini) ------------

// The actions a player binds, in zandrelle.ini's order.
enum class Control : int { kUp, kDown, kLeft, kRight, kButton1, kButton2, kButton3, kPause };
constexpr int kControlCount = 8;
struct ControlBinding {
  std::vector<std::string> keys;  // SDL's names of the keys, first the one hints name
  std::string button;             // the controller button, as BoundButtonName names it
};
ControlBinding BindingOf(Control control);
// From now on the next key or controller button that goes down is captured instead of acting
// (Escape still ends the program; Backspace or the controller's B cancel) until TakeCapture hands
// it over.
void BeginCapture();
struct CapturedInput {
  enum class Kind { kNothing, kKey, kButton, kCancelled } kind = Kind::kNothing;
  int32_t code = 0;  // the backend's number for the key or button
  std::string name;  // as ControlBinding names it
};
CapturedInput TakeCapture();
// Binds the captured key (as the control's first key) or button (as its button). A control that
// had it gets what this one had: the two swap. Returns that control, or nothing. Acts at once and
// is kept in zandrelle.ini.
std::optional<Control> Bind(Control control, const CapturedInput& input);
// Every control back to its default keys and button, kept in zandrelle.ini.
void ResetBindings();

// The options zandrelle.ini holds that the controls screen shows: each acts at once and is kept.
enum class ScreenScaling : int { kSharp, kFit, kSharpFit };
struct PlayerOptions {
  ScreenScaling scaling = ScreenScaling::kSharp;
  bool lowInputLatency = true;
  bool pauseOnFocusLoss = true;
  bool reduceFlashing = false;  // the screen's large flashes brighten and fade gently
  bool operator==(const PlayerOptions&) const = default;
};
PlayerOptions CurrentOptions();
void ChangeOptions(const PlayerOptions& options);

// A uniform random integer 0..n inclusive from a seeded generator of our own.
int RandomUpTo(int n);
// Seeds RandomUpTo (the game seeds from the clock, the runner from --seed).
void SeedRandom(uint32_t seed);

// ---- Replays and verification ------------------------------------------------------------------

// The generator's whole state: a game started again from a saved state draws the same numbers.
std::array<uint64_t, 4> RandomState();
void RestoreRandomState(const std::array<uint64_t, 4>& state);
// The pad state ReadPad last returned to the game (0 before the first read): what a replay keeps.
int LastPadRead();
// From now on ReadPad returns pad and NowMillis returns millis, whatever the devices say, until
// the next call or StopInjectingInput: a replay plays its recorded frames through these.
void InjectInput(int pad, uint32_t millis);
void StopInjectingInput();
// Stops injecting, and the clock goes on from `millis` as if it had always been there: a watched
// replay taken over by the player plays on live from the replay's clock, without a jump.
void ContinueClockFrom(uint32_t millis);
// The pad state of the devices themselves, whatever InjectInput serves the game: the keys of a
// person watching a replay.
int ReadDevicePad();
// With skip on, drawing calls are dropped before they reach the renderer and a present shows
// nothing new (it still paces and counts): for runs where only the game's state and sounds count,
// such as verifying a replay or fuzzing. Loads, handles and sounds behave as always. Returns the
// setting it replaces.
bool SkipPixelWork(bool skip);
// Whether drawing is skipped now: work done only for the pictures may be left out too.
bool PixelWorkSkipped();
// With skip on, sound starts, stops and volume changes are dropped before they reach the device:
// a replay's frames played unseen on the way to the frame it jumps to. Returns the old setting.
bool SkipSoundWork(bool skip);
// Only every n-th PresentFrame reaches the display (the others neither show nor wait), so the
// game runs n times as fast as its display: a replay's fast-forward. 1 shows every frame.
void SetFramesPerPresent(int n);
// Work for the time a window waits for a frame's turn (a watched replay plays on ahead unseen):
// called at the start of a turn, before input is read, with the time it must return by, and only
// when the wait leaves time to spare; never in a run without a window. Empty removes it.
using IdleWork = std::function<void(std::chrono::steady_clock::time_point until)>;
void SetIdleWork(IdleWork work);

// ---- Score board --------------------------------------------------------------------------------

// The score board's address from zandrelle.ini (board_url), for the window only; empty when none
// is set: then the game sends nothing, makes no network connection and shows no key for it.
std::string BoardUrl();
// What became of a replay sent to the board.
struct BoardStatus {
  enum class State {
    kSending,    // on its way, or waiting for the replays sent before it
    kQueued,     // the board holds it and has not verified it yet
    kVerifying,  // the board is playing it through
    kVerified,
    kRefused,    // the board will not take it: reason and message say why
    kBusy,       // the board asks to send again later (retryAfter seconds)
    kFailed,     // not sent, no answer, or none that could be read: message says what happened
  };
  State state = State::kSending;
  int place = 0;        // verified: 1-based place on the board; 0 when it has none
  std::string reason;   // refused: the board's code (duplicate, desync, ...)
  std::string message;  // the board's line for a person, or what went wrong on the way
  int retryAfter = 0;   // busy: seconds
};
// Sends a replay file's bytes to the board with the player's name (1 to 8 characters) and the
// player's key (made at random the first time and kept in board.key beside save.dat, never shown
// or logged). Returns at once with a ticket: the sending and the board's answers happen in a
// thread of their own, and BoardSendStatus tells how it stands, without waiting, once a frame if
// need be.
int SendToBoard(std::vector<uint8_t> replay, std::string name);
BoardStatus BoardSendStatus(int ticket);

// ---- Failure report -----------------------------------------------------------------------------

// A modal message box with a warning icon and one OK button; standard error where no display
// exists.
void ShowErrorMessage(const char* caption, const char* text);
// Shows one short line of text over the window's picture for about three seconds (a file the
// player keeps could not be written, say). Only the window shows it: it is drawn over the presented
// picture, never into the framebuffer, so headless pictures never change. A newer notice takes
// the place of one still shown.
void ShowNotice(std::string_view text);
