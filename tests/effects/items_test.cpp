// Items: how many and which explosions release, in which order the random draws are taken, the
// launch and settling, the pull to the ship's centre, the auras, and removal off the screen.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "effects_fixture.h"

namespace {

// Predicts what explosions release by seeding the global random generator, taking the same draws
// by hand, seeding it again and letting the manager do the work. The number and order of draws are
// therefore part of what is tested. The other tests place items directly with SpawnItem and follow
// them through UpdateItems, from the launch that slows to rest, through settling, to the drift or
// the pull toward a given point. A record's life of 0 marks an item for removal on the next pass.
struct Released {
  int16_t type, vx, vy;
  bool operator==(const Released&) const = default;
};

std::vector<Released> ItemsOf(const MoverList& items) {
  std::vector<Released> out;
  // The item type is kept in the record's timer field. The list is in the order of release, so
  // comparing vectors also compares that order.
  for (const MoverRecord& r : items) out.push_back({r.timer, r.vx, r.vy});
  return out;
}

// The launch velocity rule, from three draws taken in the order quadrant, a, b.
Released Launch(int16_t type) {
  // The three draws are separate statements so that their order is fixed. Both ends of a range can
  // be drawn: 0 to 3 picks one of the four sign pairs, and a and b run from 0 to 12.
  const int q = RandomUpTo(3);
  const int a = RandomUpTo(12);
  const int b = RandomUpTo(12);
  // Each part has a size from 15 - 12 = 3 to 15, so no item starts at rest. With quadrant 2, a = 4
  // and b = 10 the result is 4 - 15 = -11 across and 15 - 10 = 5 down.
  const std::array<std::array<int, 2>, 4> v = {
      {{a - 15, b - 15}, {15 - a, 15 - b}, {a - 15, 15 - b}, {15 - a, b - 15}}};
  return {type, static_cast<int16_t>(v[q][0]), static_cast<int16_t>(v[q][1])};
}

TEST_F(EffectsTest, SmallExplosionReleasesSixToNineItemsOfOneTypeInDrawOrder) {
  int powerExplosions = 0;
  std::array<int, 10> countSeen{};
  // With one chance in seven, 200 power explosions are expected; the last check allows 50 either
  // way.
  constexpr int kExplosions = 1400;
  for (uint32_t seed = 1; seed <= kExplosions; ++seed) {
    // What the draws in the documented order give...
    SeedRandom(seed);
    // A first draw of 0 out of 0 to 6 gives type 2 and takes no second draw. Otherwise 0, 1 and 2
    // divide to 0 and give type 3, while 3 and 4 give type 4.
    const int16_t type = RandomUpTo(6) == 0 ? 2 : static_cast<int16_t>(3 + RandomUpTo(4) / 3);
    // The loop draws a new limit before each item, so these draws are mixed with those of the
    // launches. Up to five items it always goes on; at six it stops on a draw of 0, at seven on 0
    // or 1, and at nine on every draw. Drawing the limit once would change both the counts and
    // every later number.
    std::vector<Released> expected;
    while (static_cast<int>(expected.size()) < 6 + RandomUpTo(3)) expected.push_back(Launch(type));
    // One more draw on each side agrees only if both have taken equally many before it; a surplus
    // draw at the end would not show in the items.
    const int next = RandomUpTo(1000);
    // ...is what the explosion releases, and it takes no draw more or fewer.
    SeedRandom(seed);
    manager.ResetEffects();
    manager.SpawnEffect(EffectKind::kSmallExplosion, 200.0f, 100.0f, 0, 0, 0);
    ASSERT_EQ(ItemsOf(manager.items), expected) << seed;
    ASSERT_EQ(RandomUpTo(1000), next) << seed;

    for (const MoverRecord& item : manager.items) {
      EXPECT_EQ(item.x, 200.0f);  // at the explosion's corner, not its centre
      EXPECT_EQ(item.y, 100.0f);
      EXPECT_GE(std::abs(item.vx), 3);
      EXPECT_LE(std::abs(item.vx), 15);
      EXPECT_GE(std::abs(item.vy), 3);
      EXPECT_LE(std::abs(item.vy), 15);
    }
    // The comparison above has already held the count to at most 9, the last index of the array.
    countSeen[manager.items.size()] += 1;
    if (type == 2) ++powerExplosions;
  }
  for (size_t n = 0; n < countSeen.size(); ++n) {
    if (n < 6) {
      EXPECT_EQ(countSeen[n], 0) << n;
    } else {
      EXPECT_GT(countSeen[n], 0) << n;
    }
  }
  // About one explosion in seven releases power.
  EXPECT_NEAR(powerExplosions, kExplosions / 7, kExplosions / 28);
}

TEST_F(EffectsTest, ScatterBurstReleasesOnePointsItemVelocityDrawnFirst) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SeedRandom(seed);
    // The type passed here is a filler, replaced on the next line once the velocity has been
    // drawn. Swapping the two would take the draws in the wrong order.
    Released expected = Launch(0);
    // Draws 0 to 2 give type 4, draws 3 and 4 give type 5.
    expected.type = static_cast<int16_t>(4 + RandomUpTo(4) / 3);
    SeedRandom(seed);
    manager.ResetEffects();
    manager.SpawnEffect(EffectKind::kScatterBurst, 10.0f, 20.0f, 0, 0, 1);
    ASSERT_EQ(ItemsOf(manager.items), std::vector<Released>{expected}) << seed;
  }
  // No other kind releases anything.
  manager.ResetEffects();
  // All kinds except 0 and 7, the two that release items.
  for (int16_t kind : {1, 2, 3, 4, 5, 6, 8})
    manager.SpawnEffect(static_cast<EffectKind>(kind), 0, 0, 0, 0, 1);
  EXPECT_TRUE(manager.items.empty());
}

TEST_F(EffectsTest, ItemsHaveTheirTypesSizesAndPictures) {
  struct Case {
    int16_t type, size, hit;
  };
  // The hit boxes are five sixths of the picture, cut to whole pixels: 48 gives 40, 24 gives 20
  // and 32 gives 26.
  constexpr Case kTypes[] = {{0, 48, 40}, {1, 48, 40}, {2, 24, 20}, {3, 24, 20},
                             {4, 24, 20}, {5, 24, 20}, {6, 24, 20}, {7, 32, 26}};
  // One picture for each of the eight types, and the two auras.
  ASSERT_EQ(manager.itemImages.animations.size(), 10u);
  for (const Case& c : kTypes) {
    manager.SpawnItem(static_cast<ItemType>(c.type), 1.0f, 2.0f, 3.9f, -3.9f);
    const MoverRecord& item = manager.items.back();
    EXPECT_EQ(item.life, 1);
    EXPECT_EQ(item.width, c.size);
    EXPECT_EQ(item.height, c.size);
    EXPECT_EQ(item.hitWidth, c.hit);
    EXPECT_EQ(item.hitHeight, c.hit);
    EXPECT_EQ(item.hitClass, 1);
    EXPECT_EQ(item.timer, c.type);
    EXPECT_EQ(item.vx, 3);  // whole pixels, truncated toward zero
    EXPECT_EQ(item.vy, -3);
    // Angle is used as a phase here: 0 while the launch is still slowing, 1 once the item has
    // settled.
    EXPECT_EQ(item.angle, 0);
    const Animation& picture = manager.itemImages.animations[static_cast<size_t>(c.type)];
    ASSERT_EQ(picture.frames.size(), 1u);
    EXPECT_EQ(session.ImageSize(picture.frames[0]), (std::array<int, 2>{c.size, c.size}));
  }
  EXPECT_TRUE(session.Calls("StartSound").empty());  // a release is silent
  for (int aura : {kBombAuraAnimation, kExtraShipAuraAnimation}) {
    const Animation& a = manager.itemImages.animations[static_cast<size_t>(aura)];
    EXPECT_EQ(a.frames.size(), 16u);
    EXPECT_EQ(a.framePeriod, 2);
    EXPECT_EQ(session.ImageSize(a.frames[0]), (std::array<int, 2>{80, 80}));
  }
}

TEST_F(EffectsTest, ExtraShipsAndBombsAreDrawnOverTheirAura) {
  const auto& images = manager.itemImages.animations;
  struct Case {
    int16_t type;
    int aura;  // -1 none
  };
  for (const Case& c :
       {Case{0, kExtraShipAuraAnimation}, Case{1, kBombAuraAnimation}, Case{2, -1}, Case{7, -1}}) {
    // Frames 0 and 2 show cells 0 and 1, frame 31 shows the last cell, 15, and frame 32 starts
    // again at 0.
    for (uint32_t frame : {0u, 2u, 31u, 32u}) {
      frameCounter = frame;
      manager.ResetEffects();
      manager.SpawnItem(static_cast<ItemType>(c.type), 100.7f, 50.2f, 0, 0);
      session.Clear();
      // The item is only settling in this update, so it is drawn where it was released although
      // the point (0, 0) is near enough to pull.
      manager.UpdateItems(0, 0);
      const auto draws = session.Calls("DrawImage");
      ASSERT_EQ(draws.size(), c.aura < 0 ? 1u : 2u) << c.type;
      if (c.aura >= 0) {
        // Every one of the 16 cells in turn, each for 2 frames.
        EXPECT_EQ(draws[0].handle, images[static_cast<size_t>(c.aura)].frames[(frame / 2) % 16]);
        // The 80 pixel aura is centred on the 48 pixel item: (80 - 48) / 2 = 16 is taken from 100
        // and from 50. It comes first in the draw list, so that the item covers it.
        EXPECT_EQ(draws[0].args, (std::vector<double>{84, 34, 1}));
      }
      EXPECT_EQ(draws.back().handle, images[static_cast<size_t>(c.type)].frames[0]);
      EXPECT_EQ(draws.back().args, (std::vector<double>{100, 50, 1}));
    }
  }
  frameCounter = 0;
}

TEST_F(EffectsTest, LaunchGlidesToRestThenSettles) {
  manager.SpawnItem(ItemType::kExtraShip, 100.0f, 200.0f, 20.0f, 0);
  const MoverRecord& item = manager.items.front();
  for (int update = 0; update < 20; ++update) {
    // Tested before each update: the launch lasts through all 20 steps, and the last one, which
    // moves the item by 1, also settles it.
    EXPECT_EQ(item.angle, 0) << update;
    manager.UpdateItems(0, 0);
  }
  EXPECT_NEAR(item.x, 310.0f, 1e-3);  // 20 + 19 + ... + 1
  EXPECT_EQ(item.angle, 1);
}

TEST_F(EffectsTest, SettledItemsDriftLeftOrArePulledToThePoint) {
  // Settled items far from the point: pictures that are never pulled speed up to 3 pixels per
  // update toward the left; power and points items drift at 3 at once.
  struct Drift {
    int16_t type;
    std::array<int16_t, 4> vx;  // after each settled update
  };
  for (const Drift& d :
       {Drift{0, {-1, -2, -3, -3}}, Drift{1, {-1, -2, -3, -3}}, Drift{6, {-1, -2, -3, -3}},
        Drift{7, {-1, -2, -3, -3}}, Drift{2, {-3, -3, -3, -3}}, Drift{5, {-3, -3, -3, -3}}}) {
    manager.ResetEffects();
    manager.SpawnItem(static_cast<ItemType>(d.type), 300.0f, 300.0f, 0, 0);
    // The point (0, 0) used here is 300 pixels away on both axes, so no type is pulled.
    manager.UpdateItems(0, 0);  // settles at once: nothing to slow
    ASSERT_EQ(manager.items.front().angle, 1);
    for (int16_t expected : d.vx) {
      manager.UpdateItems(0, 0);
      EXPECT_EQ(manager.items.front().vx, expected) << d.type;
      EXPECT_EQ(manager.items.front().vy, 0) << d.type;
    }
  }

  // A 24 x 24 points item against the point (400, 300); the square around it is strict.
  struct Pull {
    float x, y;
    int16_t vx, vy;
  };
  const float px = 400.0f, py = 300.0f;
  // The square reaches 192 pixels from the point and is measured to the item's top-left corner,
  // while the direction is taken from its centre. For the first case the centre is (221, 312), so
  // the way to go is 179 across and -12 down, about 179.4 long. At speed 16 that is 15.96 and
  // -1.07, cut to 15 and -1. At 192 the item just drifts, and with its centre on the point it
  // stands still.
  for (const Pull& p :
       {Pull{px - 191, py, 15, -1}, Pull{px - 192, py, -3, 0}, Pull{px + 191, py, -15, 0},
        Pull{px + 192, py, -3, 0}, Pull{px - 12, py - 191, 0, 16}, Pull{px - 12, py + 192, -3, 0},
        Pull{px - 12, py - 12, 0, 0}}) {
    manager.ResetEffects();
    manager.SpawnItem(ItemType::kPoints5, p.x, p.y, 0, 0);
    // Set by hand to skip the settling update, so the next call already pulls or drifts.
    manager.items.front().angle = 1;  // settled
    manager.UpdateItems(px, py);
    EXPECT_EQ(manager.items.front().vx, p.vx) << p.x << "," << p.y;
    EXPECT_EQ(manager.items.front().vy, p.vy) << p.x << "," << p.y;
  }
}

TEST_F(EffectsTest, ItemsLeaveOffThreeEdgesAndAreErasedOnTheNextPass) {
  struct Case {
    float x, y;
    bool stays;
  };
  // The item is 48 pixels wide and high, so at -48 it has just left the screen and still stays.
  // The half pixels show that the position is compared before it is truncated, since -48.5 would
  // become -48. The right edge does not count: an item at 5000 is kept and can drift in.
  for (const Case& c : {Case{-48, 100, true}, Case{-48.5f, 100, false}, Case{100, -48, true},
                        Case{100, -48.5f, false}, Case{100, 480, true}, Case{100, 480.5f, false},
                        Case{5000, 100, true}}) {
    manager.ResetEffects();
    manager.SpawnItem(ItemType::kExtraShip, c.x, c.y, 0, 0);
    manager.UpdateItems(0, 0);
    // Leaving the screen only sets life to 0; the record stays listed until the next pass erases
    // it.
    ASSERT_EQ(manager.items.size(), 1u);
    EXPECT_EQ(manager.items.front().life, c.stays ? 1 : 0) << c.x << "," << c.y;
    session.Clear();
    manager.UpdateItems(0, 0);
    EXPECT_EQ(manager.items.size(), c.stays ? 1u : 0u) << c.x << "," << c.y;
    if (!c.stays) {
      EXPECT_TRUE(session.Calls("DrawImage").empty());
    }
  }
}

TEST_F(EffectsTest, CollectedItemsAreSweptWithoutBeingDrawn) {
  manager.SpawnItem(ItemType::kPower, 10, 10, 0, 0);
  manager.SpawnItem(ItemType::kPoints5, 20, 20, 0, 0);
  manager.SpawnItem(ItemType::kPoints10, 30, 30, 0, 0);
  // The middle one of three is taken, so the sweep has to carry on correctly with the item after
  // the erased one.
  std::next(manager.items.begin())->life = 0;  // touched by the ship
  manager.UpdateItems(0, 0);
  const auto draws = session.Calls("DrawImage");
  ASSERT_EQ(draws.size(), 2u);
  // The first argument is x, which tells the two remaining items apart.
  EXPECT_EQ(draws[0].args[0], 10);
  EXPECT_EQ(draws[1].args[0], 30);
  EXPECT_EQ(manager.items.size(), 2u);
}

}  // namespace
