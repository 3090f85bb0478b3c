// ShowNotice: a short line over the window's picture for about three seconds. It is drawn over a
// copy of the frame a window presents, never into the framebuffer, so pictures a run saves and
// backends that show no window never change; the recording backend notes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/recording/recording.h"
#include "platform/render/renderer.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

// A window that keeps what it was handed to show, on a clock the test moves.
class ShownFrames final : public platform::Backend {
 public:
  explicit ShownFrames(bool window) : window_(window) {}
  int Init(const platform::WindowSettings&) override { return 0; }
  void End() override {}
  int PumpMessages() override { return 0; }
  void Present(const uint32_t* pixels) override {
    shown.assign(pixels, pixels + size_t(kScreenWidth) * kScreenHeight);
  }
  int ReadPad() override { return 0; }
  int IsKeyDown(int) override { return 0; }
  uint32_t NowMillis() override { return millis; }
  int LoadSound(const char*, int) override { return -1; }
  void StartSound(int, int, int) override {}
  void StopSound(int) override {}
  void SetSoundVolume(int, int) override {}
  void ReleaseSounds() override {}
  void ShowErrorMessage(const char*, const char*) override {}
  bool ShowsNotices() const override { return window_; }

  std::vector<uint32_t> shown;
  uint32_t millis = 1000;

 private:
  bool window_;
};

// Pixels of the shown frame that differ from the framebuffer.
size_t Changed(const ShownFrames& backend) {
  const uint32_t* frame = platform::FramePixels();
  size_t changed = 0;
  for (size_t i = 0; i < backend.shown.size(); ++i) changed += backend.shown[i] != frame[i];
  return changed;
}

TEST(Notice, ShownOverTheWindowsPictureForAboutThreeSecondsAndNeverDrawnIntoTheFrame) {
  for (const bool window : {true, false}) {
    SCOPED_TRACE(window ? "a window" : "no window (headless)");
    ShownFrames backend(window);
    platform::Backend* previous = platform::SetActiveBackend(&backend);
    auto frame = [&] {
      ClearScreen();
      FillBox(0, 0, kScreenWidth, kScreenHeight, MakeColor(20, 40, 200), 1);
      PresentFrame();
    };
    frame();
    const std::vector<uint32_t> plain = backend.shown;
    EXPECT_EQ(Changed(backend), 0u);
    ShowNotice("The ranking could not be saved (save.dat)");
    frame();
    EXPECT_EQ(std::vector<uint32_t>(platform::FramePixels(),
                                    platform::FramePixels() + plain.size()),
              plain)
        << "the notice reached the framebuffer";
    if (window) {
      EXPECT_GT(Changed(backend), 500u) << "no notice shown";
      // Only a strip above the help bar at the foot of the screen: the bar's rows (from 456) stay
      // as drawn.
      EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + kScreenWidth * 400,
                             backend.shown.begin()));
      EXPECT_TRUE(std::equal(plain.begin() + kScreenWidth * 456, plain.end(),
                             backend.shown.begin() + kScreenWidth * 456));
    } else {
      EXPECT_EQ(Changed(backend), 0u);
    }
    backend.millis += 2900;
    frame();
    EXPECT_EQ(Changed(backend) > 0, window) << "gone too soon";
    backend.millis += 200;
    frame();
    EXPECT_EQ(Changed(backend), 0u) << "still shown after three seconds";
    platform::SetActiveBackend(previous);
    platform::ResetSharedState();
  }
}

TEST(Notice, TheRecordingBackendNotesIt) {
  platform::RecordingSession session;
  ShowNotice("Settings could not be saved");
  const auto notices = session.Calls("ShowNotice");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "Settings could not be saved");
}

}  // namespace
