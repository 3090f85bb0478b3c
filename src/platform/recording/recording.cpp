// The recording backend behind RecordingSession: every drawing and sound call becomes a
// RecordedCall with the blend and tint in force and the frame it happened in; pad, Escape, window
// and clock come from the session's fields. Without decoding, pictures are stand-ins of the right
// size and nothing is rasterised; with decoding, files are read as the game reads them.
#include "platform/recording/recording.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/media/image_store.h"
#include "platform/media/mixer_sounds.h"
#include "platform/platform.h"
#include "platform/render/renderer.h"

namespace platform {
namespace {

// Reads its inputs from the session's public fields at the moment of each call, so a test can
// change them between frames, and writes what it sees to the session's calls and loads.
class RecordingBackend final : public Backend {
 public:
  RecordingBackend(RecordingSession& session, bool decodeFiles)
      : session_(session), decodeFiles_(decodeFiles) {}

  int Init(const WindowSettings&) override { return 0; }
  void End() override { sounds_.Close(); }
  int PumpMessages() override { return session_.windowClosed ? 1 : 0; }
  // The clock moves only here, so time in a session depends on frames and not on real time. From 0
  // with 16 ms per frame, NowMillis gives 48 after three presents. Calls made before the first
  // present belong to frame 0.
  void Present(const uint32_t*) override {
    ++frame_;
    session_.millis += session_.millisPerFrame;
  }

  int ReadPad() override { return session_.pad; }
  int IsKeyDown(int key) override {
    if (key == ::kKeyReplays) return session_.replaysDown ? 1 : 0;
    if (key == ::kKeyControls) return session_.controlsDown ? 1 : 0;
    if (key == ::kKeyDelete) return session_.deleteDown ? 1 : 0;
    if (key == ::kKeyTab) return session_.tabDown ? 1 : 0;
    return key == ::kKeyEscape && session_.escapeDown ? 1 : 0;
  }
  uint32_t NowMillis() override { return session_.millis; }
  // Requests are handed over once: the field is zeroed as it is read, so a second call returns 0
  // until the test sets it again.
  int TakePauseRequests() override { return std::exchange(session_.pauseRequests, 0); }
  std::string BoundKeyName(int binding) override {
    const auto named = session_.keyNames.find(binding);
    return named != session_.keyNames.end() ? named->second : Backend::BoundKeyName(binding);
  }
  bool ControllerUsedLast() override { return session_.controllerLast; }
  // Menu bits such as kMenuConfirm (0x10000) lie above the pad bits, so the two can be combined
  // without a clash.
  int ReadMenuInput() override { return session_.pad | session_.menuKeys; }
  CapturedInput TakeCapture() override {
    if (!session_.capture) return Backend::TakeCapture();
    // Copied before the reset, which destroys the stored value. The next call then falls back to
    // the base class's answer.
    CapturedInput taken = *session_.capture;
    session_.capture.reset();
    return taken;
  }

  std::string BoardUrl() override { return session_.boardUrl; }

  // Without decoding, any path gets the next number, starting from 0. With it, a device that can't
  // be opened gives -1, the same as a failed load.
  int LoadSound(const char* path, int voices) override {
    if (!decodeFiles_) return nextSound_++;
    if (!sounds_.Open(false)) return -1;
    return sounds_.Load(path, voices);
  }
  // Sound calls are only noted (Observe); nothing is heard in a test.
  void StartSound(int, int, int) override {}
  void StopSound(int) override {}
  void SetSoundVolume(int, int) override {}
  void ReleaseSounds() override {
    sounds_.Release();
    nextSound_ = 0;
  }

  // Becomes an ordinary recorded call, with caption and text joined by a line break, so a test
  // finds it through Calls("ShowErrorMessage").
  void ShowErrorMessage(const char* caption, const char* text) override {
    RecordedCall call = NewCall("ShowErrorMessage", -1);
    call.text = std::string(caption) + "\n" + text;
    session_.calls.push_back(std::move(call));
  }

  bool DecodesFiles() const override { return decodeFiles_; }

  bool AllowLoad(std::string_view operation, const char* path) override {
    // Logged before the decision, so refused loads appear in the list too, as the operation, a
    // space and the path.
    session_.loads.push_back(std::string(operation) + " " + path);
    return session_.failingPaths.count(path) == 0;
  }

  void Observe(std::string_view op, int handle, std::initializer_list<double> args,
               std::string_view text) override {
    RecordedCall call = NewCall(op, handle);
    // The values must be copied: the initializer list's array ends with the caller's statement,
    // while the recorded call lives on in the session. The same holds for the text view.
    call.args.assign(args.begin(), args.end());
    call.text = text;
    session_.calls.push_back(std::move(call));
  }

 private:
  // Takes a snapshot of the drawing state, so each call can be understood or replayed without the
  // SetBlend and SetTint calls before it.
  RecordedCall NewCall(std::string_view op, int handle) const {
    RecordedCall call;
    call.op = op;
    call.handle = handle;
    const DrawState& state = CurrentDrawState();
    call.blendMode = state.blendMode;
    call.blendParam = state.blendParam;
    call.tint = {state.tint[0], state.tint[1], state.tint[2]};
    call.frame = frame_;
    return call;
  }

  // Not owned. The session's destructor removes this backend, so the reference stays valid for the
  // backend's whole life.
  RecordingSession& session_;
  bool decodeFiles_;
  uint32_t frame_ = 0;  // PresentFrame calls seen
  int nextSound_ = 0;   // next stand-in sound handle
  MixerSounds sounds_;  // with decoding: sound files checked as the game checks them
};

// Sessions nest; the innermost is the active one.
struct Installed {
  // Used only to recognise the entry when its session ends.
  const RecordingSession* session;
  std::unique_ptr<RecordingBackend> backend;
  // Not owned; put back as the active backend when this session ends.
  Backend* previous;
};
// A local static is built on first use, so it is ready even for a session created during static
// initialisation.
std::vector<Installed>& Sessions() {
  static std::vector<Installed> sessions;
  return sessions;
}

}  // namespace

RecordingSession::RecordingSession(bool decodeFiles) {
  auto backend = std::make_unique<RecordingBackend>(*this, decodeFiles);
  // Shared state belongs to the whole program, so a nested session resets what the outer one was
  // using as well.
  ResetSharedState();
  Backend* previous = SetActiveBackend(backend.get());
  // Moving the unique_ptr leaves the backend at the same address, so the raw pointer just made
  // active stays valid, also when the vector grows.
  Sessions().push_back({this, std::move(backend), previous});
}

RecordingSession::~RecordingSession() {
  auto& sessions = Sessions();
  for (auto it = sessions.begin(); it != sessions.end(); ++it) {
    if (it->session != this) continue;
    // Sounds are released and closed while the backend still exists. The previous backend is made
    // active before the erase, which destroys this one; the other way round, the active pointer
    // would dangle for a moment.
    it->backend->ReleaseSounds();
    it->backend->End();
    ResetSharedState();
    SetActiveBackend(it->previous);
    sessions.erase(it);
    // The erase invalidates the iterator, so the loop must end here.
    break;
  }
}

// Returns copies in the order recorded, so the result stays valid while further calls are added.
std::vector<RecordedCall> RecordingSession::Calls(std::string_view op) const {
  std::vector<RecordedCall> matching;
  for (const auto& call : calls) {
    if (call.op == op) matching.push_back(call);
  }
  return matching;
}

int RecordingSession::MakeImage(int width, int height) {
  // Opaque white, so a drawing shows its tint and blend in the framebuffer.
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return -1;
  // Both sides are widened before the multiplication, so the product is not computed in int.
  const std::vector<uint32_t> white(size_t(width) * size_t(height), 0xFFFFFFFFu);
  return SharedImages().Create(width, height, white, Transparency::kAlpha);
}

std::array<int, 2> RecordingSession::ImageSize(int handle) const {
  return SharedImages().Size(handle);
}

const uint32_t* RecordingSession::Pixels() const { return FramePixels(); }

// Draws recorded calls again on any renderer. The view function may be asked about handles that
// aren't pictures, such as a sound's or a font's, and must cope with them; a null answer skips the
// call.
void ReplayDrawing(std::span<const RecordedCall> calls, Renderer& renderer,
                   const std::function<const ImageView*(int handle)>& view) {
  for (const RecordedCall& call : calls) {
    const std::vector<double>& a = call.args;
    // Set afresh from each call's snapshot, so a part of a recording replays correctly from any
    // starting point. Recorded SetBlend and SetTint calls therefore need no branch: their handle
    // is -1 and they fall through.
    renderer.SetBlend(call.blendMode, call.blendParam);
    renderer.SetTint(call.tint[0], call.tint[1], call.tint[2]);
    auto i = [&a](size_t k) { return int(a[k]); };
    auto f = [&a](size_t k) { return float(a[k]); };
    if (call.op == "ClearScreen") {
      renderer.Clear();
    } else if (call.op == "FillBox" && a.size() == 6) {
      renderer.FillBox(i(0), i(1), i(2), i(3), uint32_t(a[4]), i(5));
    } else if (const ImageView* picture = call.handle >= 0 ? view(call.handle) : nullptr) {
      // The count is checked before any index is used, so a call with another number of arguments
      // is skipped instead of read past its end. Text calls match no branch and are not redrawn.
      if (call.op == "DrawImage" && a.size() == 3) {
        renderer.DrawImage(i(0), i(1), *picture, i(2));
      } else if (call.op == "DrawImageRotated" && a.size() == 6) {
        // Scale and angle are passed as doubles; going through i() would turn a scale of 1.5 into
        // 1.
        renderer.DrawImageRotated(i(0), i(1), a[2], a[3], *picture, i(4), i(5));
      } else if (call.op == "DrawImageStretched" && a.size() == 5) {
        renderer.DrawImageStretched(i(0), i(1), i(2), i(3), *picture, i(4));
      } else if (call.op == "DrawImageQuad" && a.size() == 9) {
        // Eight corner coordinates and the transparent flag make the nine arguments.
        renderer.DrawImageQuad(f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7), *picture, i(8));
      }
    }
  }
}

}  // namespace platform
