// Drawings kept and made band by band against the same drawings made at once, on the heaviest
// frame the game draws: level 20 with full power, the laser held while the ship sweeps, homing
// volleys, light-bullet sprays and a bomb all at once, thousands of effects and items. The frame's
// drawing calls are recorded, then drawn again by renderers of every kind: at once with pictures
// that have no runs (every row of a picture drawn whole, as drawings were first made), at once with
// runs, and banded on one, two and three threads. Every pixel must match, and match the frame the
// game itself presented.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "frame/game_frame.h"
#include "platform/backend.h"
#include "platform/media/image_store.h"
#include "platform/render/picture.h"
#include "platform/platform.h"
#include "platform/random_source.h"
#include "platform/recording/recording.h"
#include "platform/render/renderer.h"
#include "platform/test_sprites.h"
#include "shell/shoot_game.h"

namespace platform {
namespace {

constexpr int kPadUp = 0x8, kPadDown = 0x1, kPadFire = 0x10, kPadBomb = 0x40;

// Whether a light bullet: the two animations of enemy shots that are.
bool IsLightBullet(const MoverRecord& shot) { return shot.animIndex == 2 || shot.animIndex == 3; }

struct HeavyFrame {
  std::vector<RecordedCall> calls;  // the frame's calls, from ClearScreen to PresentFrame
  std::vector<uint32_t> presented;  // what the game showed
  std::map<int, ImageView> views;   // the pictures behind the calls' handles
  size_t items = 0, effects = 0;
};

// Plays level 20 under a decoding recording session until a frame holds everything at once.
HeavyFrame RecordHeavyFrame(RecordingSession& session) {
  HeavyFrame heavy;
  auto game = std::make_unique<ShootGame>();
  game->enemyManager.startLevel = 20;
  game->player.godMode = true;
  SeedRandom(3);
  int played = 0;
  game->afterFrame = [&](GameFrame&) {
    if (game->scene != static_cast<int32_t>(Scene::kPlay)) {
      if (frameCounter >= 2) game->ChangeScene(Scene::kPlay);
      session.Clear();
      return true;
    }
    Player& player = game->player;
    size_t lightBullets = 0;
    for (const MoverRecord& shot : game->enemyManager.enemyShots)
      lightBullets += IsLightBullet(shot);
    const bool bomb = player.bombActive, volley = player.homingShots.size() >= 20;
    if (bomb && volley && lightBullets >= 20 && game->effectManager.items.size() >= 1000) {
      heavy.calls = session.calls;
      for (const RecordedCall& call : heavy.calls) {
        if (const ImageView* view = SharedImages().Get(call.handle))
          heavy.views[call.handle] = *view;
      }
      heavy.presented.assign(session.Pixels(), session.Pixels() + kScreenWidth * kScreenHeight);
      heavy.items = game->effectManager.items.size();
      heavy.effects = game->effectManager.effects.size();
      return false;
    }
    session.Clear();
    ++played;
    player.power = 9999;
    session.pad = kPadFire | ((played / 45) % 2 == 0 ? kPadUp : kPadDown);
    if (game->enemyManager.level > 20)
      game->enemyManager.level = game->enemyManager.shownLevel = 20;
    if (!bomb && !player.hyperActive && volley && lightBullets >= 20) {
      player.bombs = 3;
      player.gauge = 0;
      session.pad |= kPadBomb;
    }
    return played < 6000;
  };
  game->Run();
  return heavy;
}

std::vector<uint32_t> Replay(const HeavyFrame& frame, Renderer& renderer,
                             const std::function<const ImageView*(int)>& view) {
  ReplayDrawing(frame.calls, renderer, view);
  const auto pixels = renderer.Pixels();
  return {pixels.begin(), pixels.end()};
}

TEST(RendererBandTest, HeaviestFrameBandedDrawsWhatDrawingAtOnceDraws) {
  if (!std::filesystem::exists("DATA/items.bmp")) GTEST_SKIP() << "no DATA in the working folder";
  RecordingSession session(true);
  const HeavyFrame frame = RecordHeavyFrame(session);
  ASSERT_FALSE(frame.calls.empty()) << "the game never reached its heaviest scene";
  EXPECT_GE(frame.items + frame.effects, 1000u);

  // The pictures as they are, and copies without runs or spans.
  auto asLoaded = [&frame](int handle) -> const ImageView* {
    const auto found = frame.views.find(handle);
    return found == frame.views.end() ? nullptr : &found->second;
  };
  std::map<const Picture*, std::shared_ptr<Picture>> plain;
  std::map<int, ImageView> plainViews;
  for (const auto& [handle, view] : frame.views) {
    if (view.Empty()) continue;
    std::shared_ptr<Picture>& copy = plain[view.source.get()];
    if (!copy) {
      copy = std::make_shared<Picture>(*view.source);
      copy->spans.clear();
      copy->rowRuns.clear();
      copy->runs.clear();
    }
    plainViews[handle] = ImageView{copy, view.x, view.y, view.width, view.height};
  }
  auto withoutRuns = [&plainViews](int handle) -> const ImageView* {
    const auto found = plainViews.find(handle);
    return found == plainViews.end() ? nullptr : &found->second;
  };

  Renderer whole;
  const std::vector<uint32_t> expected = Replay(frame, whole, withoutRuns);
  ASSERT_EQ(expected, frame.presented) << "the recorded calls do not make the presented frame";
  Renderer atOnce;
  EXPECT_EQ(Replay(frame, atOnce, asLoaded), expected) << "at once, with runs";
  for (int threads : {1, 2, 3}) {
    Renderer banded(Renderer::Drawing::kBanded, threads);
    const std::vector<uint32_t> pixels = Replay(frame, banded, asLoaded);
    for (size_t i = 0; i < pixels.size(); ++i) {
      ASSERT_EQ(pixels[i], expected[i])
          << threads << " threads, pixel " << i % kScreenWidth << ", " << i / kScreenWidth;
    }
  }
}

// Helper threads start on the kept drawings while more are still coming. A run of drawings of
// every kind and look, with a full-screen picture that hides everything in the middle of it and
// more turned pictures and triangles than the renderer keeps room for (so it must draw them all
// mid-frame and start again), drawn three frames running by banded renderers on two and three
// threads: every frame the same pixels as drawn at once.
TEST(RendererBandTest, DrawingsSharedOutWhileKeptDrawWhatDrawingAtOnceDraws) {
  std::vector<ImageView> views;
  for (int k = 0; k < 6; ++k) {
    const int width = 8 + k * 11, height = 6 + k * 9;
    views.push_back(ImageView{
        Picture::FromStraight(width, height, Sprite(width, height, k + 1), Transparency::kAlpha), 0,
        0, width, height});
  }
  std::vector<uint32_t> backdrop(size_t(kScreenWidth) * kScreenHeight);
  for (size_t i = 0; i < backdrop.size(); ++i)
    backdrop[i] = 0xFF000000u | uint32_t(i * 2654435761u);
  const ImageView screen{
      Picture::FromStraight(kScreenWidth, kScreenHeight, backdrop, Transparency::kOpaque), 0, 0,
      kScreenWidth, kScreenHeight};

  auto frame = [&](Renderer& r, uint32_t seed) {
    RandomSource random(seed);
    auto any = [&random](int below) { return int(random.Next() % uint32_t(below)); };
    r.Clear();
    for (int k = 0; k < 15000; ++k) {
      if (k == 3000) {
        r.SetBlend(0, 0);
        r.SetTint(255, 255, 255);
        r.DrawImage(0, 0, screen, 0);
      }
      const Look& look = kLooks[size_t(any(int(std::size(kLooks))))];
      r.SetBlend(look.mode, look.param);
      r.SetTint(look.r, look.g, look.b);
      const ImageView& view = views[size_t(any(int(views.size())))];
      const int x = any(760) - 60, y = any(600) - 60;
      switch (k % 6) {
        case 0:
        case 1:
          r.DrawImage(x, y, view, k % 7 != 0);
          break;
        case 2:
          r.DrawImageRotated(x, y, 0.5 + any(20) / 10.0, any(628) / 100.0, view, 1, k % 2);
          break;
        case 3:
        case 4:
          r.DrawImageQuad(float(x), float(y), float(x + any(90)), float(y + any(30)),
                          float(x + any(90)), float(y + any(90)), float(x - any(30)),
                          float(y + any(90)), view, 1);
          break;
        default:
          r.FillBox(x, y, x + any(120), y + any(120), uint32_t(random.Next()), k % 3 != 0);
          break;
      }
    }
    const auto pixels = r.Pixels();
    return std::vector<uint32_t>(pixels.begin(), pixels.end());
  };

  for (int threads : {2, 3}) {
    Renderer atOnce, banded(Renderer::Drawing::kBanded, threads);
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      const std::vector<uint32_t> expected = frame(atOnce, seed);
      const std::vector<uint32_t> pixels = frame(banded, seed);
      for (size_t i = 0; i < pixels.size(); ++i) {
        ASSERT_EQ(pixels[i], expected[i]) << threads << " threads, frame " << seed << ", pixel "
                                          << i % kScreenWidth << ", " << i / kScreenWidth;
      }
    }
  }
}

// A kept drawing's picture may be let go of by its owner before the drawing is made: the renderer
// keeps it alive until then. Each picture here is let go of right after its drawings, and a decoy
// of the same size takes its place in memory; more pictures than the renderer remembers as kept
// lately, of every kind of drawing that reads a picture.
TEST(RendererBandTest, PicturesLetGoOfWhileKeptAreDrawnAsTheyWere) {
  auto frame = [](Renderer& r) {
    std::vector<std::shared_ptr<Picture>> decoys;
    r.Clear();
    for (int k = 0; k < 200; ++k) {
      const int width = 10 + k % 23, height = 8 + k % 17;
      {
        const ImageView view{
            Picture::FromStraight(width, height, Sprite(width, height, uint32_t(k)),
                                  Transparency::kAlpha),
            0, 0, width, height};
        const int x = (k * 37) % 600, y = (k * 53) % 440;
        r.SetBlend(k % 2, 200);
        r.DrawImage(x, y, view, 1);
        r.DrawImageRotated(x + 20, y + 20, 1.5, k / 10.0, view, 1, 0);
        r.DrawImageStretched(x, y, x + 40, y + 30, view, 1);
        r.DrawImageQuad(float(x), float(y), float(x + 30), float(y + 5), float(x + 35),
                        float(y + 30), float(x + 2), float(y + 25), view, 1);
      }
      decoys.push_back(Picture::FromStraight(
          width, height, Sprite(width, height, uint32_t(k + 999)), Transparency::kAlpha));
    }
    const auto pixels = r.Pixels();
    return std::vector<uint32_t>(pixels.begin(), pixels.end());
  };
  Renderer atOnce;
  const std::vector<uint32_t> expected = frame(atOnce);
  for (int threads : {1, 2}) {
    Renderer banded(Renderer::Drawing::kBanded, threads);
    const std::vector<uint32_t> pixels = frame(banded);
    for (size_t i = 0; i < pixels.size(); ++i) {
      ASSERT_EQ(pixels[i], expected[i])
          << threads << " threads, pixel " << i % kScreenWidth << ", " << i / kScreenWidth;
    }
  }
}

}  // namespace
}  // namespace platform
