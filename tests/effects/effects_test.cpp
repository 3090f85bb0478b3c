// Explosions, blasts and sparks: loading of the nine sheets, how long each kind plays and which
// cell it shows when, the sounds asked for, drift through the speed scaling, and the blast boxes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "effects_fixture.h"
#include "frame/load_failure.h"

namespace {

// Describes each of the nine effect kinds by one row of numbers and holds the effect manager to
// them, from loading to the last drawn cell. The tests start effects with SpawnEffect, step them
// with UpdateEffects and read the results from two places: the records in the manager's lists and
// the calls the recording session has noted. The session keeps collecting, so a test clears it
// just before the step it wants to look at. Movement depends on the global speed table, which the
// fixture rebuilds before each test.
struct KindCase {
  int16_t kind;
  int16_t duration;  // updates drawn
  int16_t period;    // updates per cell
  int16_t cellSize;  // pixels, square
  int sound;         // bank index played when asked for, -1 none
};
// Duration divided by period gives the number of cells: 32 / 2, 96 / 6, 80 / 5 and 48 / 3 are all
// 16, and the sparks have 12 / 1 = 12.
constexpr KindCase kKinds[] = {
    {0, 32, 2, 48, 5},   {1, 96, 6, 192, 4}, {2, 80, 5, 288, 15},
    {3, 48, 3, 80, 5},   {4, 48, 3, 256, 4}, {5, 48, 3, 64, 5},
    {6, 32, 2, 160, 16}, {7, 32, 2, 80, 5},  {8, 12, 1, 48, -1},
};

// The sheets are loaded in the order of the kinds, so collap_explode.bmp appears twice, for kinds
// 3 and 7. The list is read after SetUp has called Clear, so Clear has to leave the loads alone.
TEST_F(EffectsTest, LoadingCutsEverySheetThenTheItems) {
  const std::vector<std::string> expected = {"LoadImageCells DATA/explosion[S].bmp",
                                             "LoadImageCells DATA/player_explode.bmp",
                                             "LoadImageCells DATA/boss_explode.bmp",
                                             "LoadImageCells DATA/collap_explode.bmp",
                                             "LoadImageCells DATA/blue_explode.bmp",
                                             "LoadImageCells DATA/explosion[L].bmp",
                                             "LoadImageCells DATA/bomb.bmp",
                                             "LoadImageCells DATA/collap_explode.bmp",
                                             "LoadImageCells DATA/laser_sparks.bmp",
                                             "LoadImageFile DATA/items.bmp",
                                             "LoadImageCells DATA/item_effect[bomb].bmp",
                                             "LoadImageCells DATA/item_effect[1up].bmp"};
  EXPECT_EQ(session.loads, expected);
  ASSERT_EQ(manager.effectImages.animations.size(), 9u);
  for (const KindCase& k : kKinds) {
    const Animation& a = manager.effectImages.animations[static_cast<size_t>(k.kind)];
    EXPECT_EQ(static_cast<int>(a.frames.size()) * a.framePeriod, k.duration) << k.kind;
    // Checked apart from the product above, which 8 cells of 4 updates would satisfy as well as 16
    // cells of 2.
    EXPECT_EQ(a.framePeriod, k.period) << k.kind;
    EXPECT_EQ(session.ImageSize(a.frames[0]), (std::array<int, 2>{k.cellSize, k.cellSize}));
  }
  // Kinds 3 and 7 read one file and differ only in their pace.
  EXPECT_EQ(manager.effectImages.animations[3].frames.size(), 16u);
}

// The five paths are the first and last effect sheet and the three item files. A plain TEST is
// used with its own session and manager, because the fixture would already have loaded everything
// before the failing path could be set.
TEST(EffectsLoading, AnyMissingPictureStopsLoadingWithTheEffectsFailure) {
  for (const char* path : {"DATA/explosion[S].bmp", "DATA/laser_sparks.bmp", "DATA/items.bmp",
                           "DATA/item_effect[bomb].bmp", "DATA/item_effect[1up].bmp"}) {
    platform::RecordingSession failing;
    failing.failingPaths = {path};
    EffectManager fresh;
    try {
      fresh.LoadEffectResources();
      // Reached only when loading did not throw.
      ADD_FAILURE() << path << " loaded";
    } catch (const LoadFailure& failure) {
      EXPECT_EQ(failure.group, LoadFailureGroup::kEffects) << path;
      EXPECT_EQ(failure.file, path);
    }
  }
}

TEST_F(EffectsTest, EachKindShowsEveryCellForItsPeriodAndIsErasedTheUpdateAfter) {
  for (const KindCase& k : kKinds) {
    manager.ResetEffects();
    manager.SpawnEffect(static_cast<EffectKind>(k.kind), 100.0f, 50.0f, 0, 0, 0);
    // Refers to the record inside the list, so it must not be read once the last UpdateEffects
    // below has erased it.
    const MoverRecord& e = manager.effects.front();
    EXPECT_EQ(e.life, k.duration);
    // The record's fields are shared with other movers: here kind holds the full duration, and the
    // kind of effect is kept in timer.
    EXPECT_EQ(e.kind, k.duration);
    EXPECT_EQ(e.timer, k.kind);
    EXPECT_EQ(e.width, k.cellSize);
    EXPECT_EQ(e.hitClass, 3);
    EXPECT_EQ(e.mover, nullptr);
    const auto& frames = manager.effectImages.animations[static_cast<size_t>(k.kind)].frames;
    for (int update = 0; update < k.duration; ++update) {
      session.Clear();
      manager.UpdateEffects();
      const auto draws = session.Calls("DrawImage");
      // Kinds 0 and 7 release items too, but UpdateEffects does not draw those, so there is one
      // picture per update.
      ASSERT_EQ(draws.size(), 1u) << "kind " << k.kind << " update " << update;
      // Whole division picks the cell: with a period of 6, update 13 shows cell 2.
      EXPECT_EQ(draws[0].handle, frames[static_cast<size_t>(update / k.period)]);
      EXPECT_EQ(draws[0].args, (std::vector<double>{100, 50, 1}));
    }
    // Removal takes a further pass: the update that draws the last cell leaves the record in the
    // list, and the next one erases it without drawing.
    EXPECT_EQ(manager.effects.size(), 1u) << k.kind;  // still listed after its last picture
    session.Clear();
    manager.UpdateEffects();
    EXPECT_TRUE(session.Calls("DrawImage").empty()) << k.kind;
    EXPECT_TRUE(manager.effects.empty()) << k.kind;
  }
}

TEST_F(EffectsTest, SoundOnlyWhenAskedForWithExactlyOneAndNeverForSparks) {
  for (const KindCase& k : kKinds) {
    // The values 2 and -1 show that being nonzero is not enough to start a sound.
    for (int withSound : {1, 0, 2, -1}) {
      session.Clear();
      manager.SpawnEffect(static_cast<EffectKind>(k.kind), 0, 0, 0, 0, withSound);
      const std::vector<int> expected =
          (withSound == 1 && k.sound >= 0) ? std::vector<int>{k.sound} : std::vector<int>{};
      EXPECT_EQ(SoundsPlayed(), expected) << "kind " << k.kind << " withSound " << withSound;
    }
  }
}

TEST_F(EffectsTest, DriftSlowsOneWholePixelPerUpdate) {
  manager.SpawnEffect(EffectKind::kLargeExplosion, 10.0f, 20.0f, 5.0f, -3.0f, 0);
  const MoverRecord& e = manager.effects.front();
  // Each update moves first and then brings the speed one pixel nearer to zero: x gains 5, 4, 3,
  // 2, 1 and rests at 25, while y loses 3, 2, 1 and rests at 14.
  const float expectedX[] = {15, 19, 22, 24, 25, 25, 25};
  const float expectedY[] = {17, 15, 14, 14, 14, 14, 14};
  for (int update = 0; update < 7; ++update) {
    manager.UpdateEffects();
    EXPECT_NEAR(e.x, expectedX[update], 1e-3) << update;
    EXPECT_NEAR(e.y, expectedY[update], 1e-3) << update;
  }
  // Fractions of a pixel are cut toward zero when the effect starts.
  manager.SpawnEffect(EffectKind::kLargeExplosion, 0, 0, 2.9f, -2.9f, 0);
  EXPECT_EQ(manager.effects.back().vx, 2);
  EXPECT_EQ(manager.effects.back().vy, -2);
}

TEST_F(EffectsTest, DriftGoesThroughTheSpeedScaling) {
  // Replaces the global table that SetUp built for 16.67 ms. At twice the frame time a speed of 4
  // moves 4 * 2 = 8 pixels; the next test's SetUp puts the usual table back.
  BuildSpeedScaleTable(33.34f);  // a 30 Hz display: twice the distance per update
  manager.SpawnEffect(EffectKind::kLargeExplosion, 0, 0, 4.0f, 0, 0);
  manager.UpdateEffects();
  EXPECT_NEAR(manager.effects.front().x, 8.0f, 1e-3);
}

TEST_F(EffectsTest, PositionsAreTruncatedTowardZeroForDrawing) {
  // The negative x tells truncation from rounding down: -10.7 must become -10, where a floor would
  // give -11.
  manager.SpawnEffect(EffectKind::kLaserSparks, -10.7f, 3.9f, 0, 0, 0);
  manager.UpdateEffects();
  ASSERT_EQ(session.Calls("DrawImage").size(), 1u);
  EXPECT_EQ(session.Calls("DrawImage")[0].args, (std::vector<double>{-10, 3, 1}));
}

TEST_F(EffectsTest, BlastsCarryTheirHitBoxFromTheFirstUpdate) {
  struct Case {
    int16_t kind, box;
  };
  // The box is not the picture's size: kind 6 is drawn at 160 pixels and hits over 240, kind 4 is
  // drawn at 256 and hits over 120. Kinds 5 and 1 stand for those without a box.
  for (const Case& c : {Case{6, 240}, Case{4, 120}, Case{5, 0}, Case{1, 0}}) {
    manager.ResetEffects();
    manager.SpawnEffect(static_cast<EffectKind>(c.kind), 0, 0, 0, 0, 0);
    const MoverRecord& e = manager.effects.front();
    // A new effect has no box yet; UpdateEffects sets it, and it then keeps the same size.
    EXPECT_EQ(e.hitWidth, 0) << c.kind;
    EXPECT_EQ(e.hitHeight, 0) << c.kind;
    for (int update = 0; update < 3; ++update) {
      manager.UpdateEffects();
      EXPECT_EQ(e.hitWidth, c.box) << c.kind;
      EXPECT_EQ(e.hitHeight, c.box) << c.kind;
    }
  }
}

TEST_F(EffectsTest, ResetRemovesRunningEffectsAndItems) {
  manager.SpawnEffect(EffectKind::kSmallExplosion, 100, 100, 0, 0, 0);  // also releases items
  manager.SpawnEffect(EffectKind::kBossExplosion, 100, 100, 0, 0, 0);
  // Makes sure there are items to remove, or the check after the reset would prove nothing.
  ASSERT_FALSE(manager.items.empty());
  manager.ResetEffects();
  EXPECT_TRUE(manager.effects.empty());
  EXPECT_TRUE(manager.items.empty());
  session.Clear();
  manager.UpdateEffects();
  // Both passes run, since effects and items are drawn by separate calls.
  manager.UpdateItems(0, 0);
  EXPECT_TRUE(session.Calls("DrawImage").empty());
}

}  // namespace
