// The banded renderer's rounds over many frames: whatever a frame keeps is gone by the next, even
// drawings that reach no row of the screen, so the kept lists never outgrow the room the helper
// threads were shown; and a helper thread the system will not start leaves the drawing to the
// threads there are. Each case draws the same frames banded and at once: every pixel must match.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/image_store.h"
#include "platform/render/renderer.h"
#include "platform/test_sprites.h"
#include "support/as_player.h"

namespace platform {
namespace {

// Two frames: the first opens a round, so the helpers are made; the second keeps more turned
// pictures wholly above and below the screen than a round has room for, then draws on screen,
// turned pictures among the boxes.
void DrawFrames(Renderer& renderer, const ImageView& sprite, std::vector<uint32_t>& first) {
  auto boxes = [&](int seed) {
    for (int i = 0; i < 60; ++i) {
      renderer.SetBlend(i % 3, 160);
      renderer.FillBox((i * 37 + seed) % 600, (i * 53) % 440, (i * 37 + seed) % 600 + 40,
                       (i * 53) % 440 + 40, 0xFF000000u | uint32_t(i * 0x010305 + seed), 1);
    }
  };
  renderer.SetBlend(0, 0);
  renderer.FillBox(0, 0, kScreenWidth, kScreenHeight, 0xFF102030u, 1);
  boxes(1);
  const auto pixels = renderer.Pixels();
  first.assign(pixels.begin(), pixels.end());

  renderer.SetBlend(1, 200);
  for (int i = 0; i < 12000; ++i) {
    renderer.DrawImageRotated(320, i % 2 ? -4000 : 4480, 1.5, 0.001 * i, sprite, 1, 0);
  }
  renderer.SetBlend(0, 0);
  renderer.FillBox(0, 0, kScreenWidth, kScreenHeight, 0xFF203010u, 1);
  boxes(2);
  for (int i = 0; i < 40; ++i) {
    renderer.SetBlend(1, 220);
    renderer.DrawImageRotated(40 + i * 15, 30 + i * 11, 1.0 + i * 0.05, 0.3 * i, sprite, 1, i % 2);
  }
}

TEST(RendererRounds, TurnedPicturesOffTheScreenKeepNothing) {
  ImageStore store;
  const ImageView& sprite = *store.Get(store.Create(24, 16, Sprite(24, 16, 5)));
  Renderer atOnce(Renderer::Drawing::kAtOnce);
  std::vector<uint32_t> expectedFirst;
  DrawFrames(atOnce, sprite, expectedFirst);
  const auto expected = atOnce.Pixels();
  for (const int threads : {1, 2, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    Renderer banded(Renderer::Drawing::kBanded, threads);
    std::vector<uint32_t> first;
    DrawFrames(banded, sprite, first);
    EXPECT_TRUE(first == expectedFirst);
    const auto pixels = banded.Pixels();
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), expected.begin(), expected.end()));
  }
}

// Run as an ordinary user (nobody under root), whose limit on processes the system enforces.
TEST(RendererRounds, AHelperThreadThatCannotStartLeavesTheDrawingToTheThreadsThereAre) {
  ImageStore store;
  const ImageView& sprite = *store.Get(store.Create(24, 16, Sprite(24, 16, 9)));
  Renderer atOnce(Renderer::Drawing::kAtOnce);
  std::vector<uint32_t> expectedFirst;
  DrawFrames(atOnce, sprite, expectedFirst);
  const std::vector<uint32_t> expected(atOnce.Pixels().begin(), atOnce.Pixels().end());
  const ChildResult result = InChildCapturingErrors([&] {
    if (!DropToNobody()) return 10;
    const rlimit none{1, 1};  // this process only: no thread more
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) return 11;
    Renderer banded(Renderer::Drawing::kBanded, 4);
    std::vector<uint32_t> first;
    DrawFrames(banded, sprite, first);
    const auto pixels = banded.Pixels();
    if (first != expectedFirst || !std::equal(pixels.begin(), pixels.end(), expected.begin()))
      return 12;
    return banded.Threads() == 1 ? 0 : 13;
  });
  EXPECT_EQ(result.status, 0) << "-1 ended by a signal, 10 no drop of rights, 11 no limit, "
                                 "12 other pixels, 13 threads that never started counted";
  EXPECT_EQ(Lines(result.errors), 1u) << result.errors;
  EXPECT_NE(result.errors.find("drawing on 1 of 4 threads"), std::string::npos) << result.errors;
}

}  // namespace
}  // namespace platform
