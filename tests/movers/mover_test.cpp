// The mover model: the animation sets' index rule and frame choice, the five drawing operations
// as they reach the platform, and the update pass every list owner runs (mark, then sweep).
#include "movers/mover.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/game_frame.h"
#include "platform/platform.h"
#include "platform/recording/recording.h"

namespace {

// A set whose animation 0 holds `frames` pictures with the given period; returns their handles.
std::vector<int> FillAnimation(platform::RecordingSession& session, AnimationSet& set, int frames,
                               int period) {
  std::vector<int> handles;
  for (int i = 0; i < frames; ++i) {
    // Handles are collected in the order the frames are added, so handles[i] is the picture of
    // frame i and the tests can name an expected frame by its index.
    handles.push_back(session.MakeImage(16, 16));
    AddFrame(set, 0, handles.back());
  }
  SetFramePeriod(set, 0, period);
  return handles;
}

// An index that exists selects that animation; any other, too large or negative, appends one and
// returns the index it really got. Callers must therefore keep the returned value: asking for 5
// yields 1, asking for 9 yields 2 and asking for -1 yields 3. SetFramePeriod follows the same rule
// and may create an animation without frames.
TEST(MoverAnimationSet, IndicesAreHandedOutInOrderWhateverIsAsked) {
  AnimationSet set;  // holds one empty animation
  EXPECT_EQ(AddFrame(set, 0, 10), 0);
  EXPECT_EQ(AddFrame(set, 5, 11), 1);  // appended, not placed at 5
  EXPECT_EQ(AddFrame(set, 1, 12), 1);  // an existing one grows
  EXPECT_EQ(SetFramePeriod(set, 9, 4), 2);
  EXPECT_EQ(AddFrame(set, -1, 13), 3);
  ASSERT_EQ(set.animations.size(), 4u);
  EXPECT_EQ(set.animations[1].frames, (std::vector<int32_t>{11, 12}));
  EXPECT_TRUE(set.animations[2].frames.empty());
  EXPECT_EQ(set.animations[2].framePeriod, 4);
  EXPECT_EQ(set.animations[0].framePeriod, 1);  // a new animation starts with period 1
}

TEST(MoverAnimationSet, LoopingFrameFollowsTheGlobalFrameCount) {
  platform::RecordingSession session;
  AnimationSet set;
  const auto handles = FillAnimation(session, set, 3, 4);
  AnimationSet single;
  const auto only = FillAnimation(session, single, 1, 7);
  struct Case {
    uint32_t frame;
    int expected;  // index into handles
  };
  // Frame (frameCounter / period) mod 3, unsigned, also across the counter's wrap.
  for (const Case& c : {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{11, 2}, Case{12, 0},
                        Case{0xFFFFFFFFu, static_cast<int>((0xFFFFFFFFu / 4) % 3)}}) {
    // With period 4 and three frames, counter 11 gives 11 / 4 = 2 and shows the last picture, and
    // 12 gives 3 mod 3 = 0 and starts over. At the largest counter value the quotient is
    // 1073741823, which is divisible by 3, so the first picture is expected.
    frameCounter = c.frame;
    session.Clear();
    DrawAnimation(set, 0, 5, 6);
    DrawAnimation(single, 0, 7, 8);
    const auto draws = session.Calls("DrawImage");
    ASSERT_EQ(draws.size(), 2u) << c.frame;
    EXPECT_EQ(draws[0].handle, handles[static_cast<size_t>(c.expected)]) << c.frame;
    EXPECT_EQ(draws[0].args, (std::vector<double>{5, 6, 1}));
    EXPECT_EQ(draws[1].handle, only[0]) << c.frame;  // a single frame always shows
  }
  frameCounter = 0;
}

TEST(MoverAnimationSet, OneShotClockShowsEachFrameForItsPeriodThenNothing) {
  platform::RecordingSession session;
  AnimationSet set;
  const auto handles = FillAnimation(session, set, 4, 3);  // lasts 12 updates
  AnimationSet single;
  const auto only = FillAnimation(session, single, 1, 3);
  frameCounter = 5;  // the global count plays no part here
  struct Case {
    int16_t t;
    int expected;  // index into handles, -1 for nothing drawn
  };
  // The frame is t / 3: 11 gives 3, the last picture, and 12 gives 4, past the end, so nothing is
  // drawn. A negative clock needs its own refusal, because -1 / 3 truncates to 0 and would show
  // the first picture.
  for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{3, 1}, Case{11, 3}, Case{12, -1}, Case{13, -1},
                        Case{-1, -1}}) {
    session.Clear();
    DrawAnimationAtTime(set, 0, 1, 2, c.t);
    const auto draws = session.Calls("DrawImage");
    if (c.expected < 0) {
      EXPECT_TRUE(draws.empty()) << c.t;
    } else {
      ASSERT_EQ(draws.size(), 1u) << c.t;
      EXPECT_EQ(draws[0].handle, handles[static_cast<size_t>(c.expected)]) << c.t;
    }
  }
  session.Clear();
  // A set with one picture ignores the clock: 500 is far beyond its period of 3, yet the picture
  // is still drawn.
  DrawAnimationAtTime(single, 0, 1, 2, 500);
  ASSERT_EQ(session.Calls("DrawImage").size(), 1u);
  EXPECT_EQ(session.Calls("DrawImage")[0].handle, only[0]);
  frameCounter = 0;
}

TEST(MoverAnimationSet, BlendedRotatedAndQuadReachThePlatformAsGiven) {
  platform::RecordingSession session;
  AnimationSet set;
  const auto handles = FillAnimation(session, set, 1, 1);
  struct Case {
    BlendMode blend;
    int mode;
  };
  // Each draw must be wrapped in two SetBlend calls, one that sets the mode and one that clears
  // it, or later drawing would inherit the blend. kNone goes through the same pair, with mode 0
  // both times.
  for (const Case& c : {Case{BlendMode::kAlpha, 1}, Case{BlendMode::kAdd, 2},
                        Case{BlendMode::kSubtract, 3}, Case{BlendMode::kNone, 0}}) {
    session.Clear();
    DrawAnimationBlended(set, 0, 3, 4, c.blend, 128);
    const auto draws = session.Calls("DrawImage");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].blendMode, c.mode);
    const auto blends = session.Calls("SetBlend");
    ASSERT_EQ(blends.size(), 2u);
    EXPECT_EQ(blends[0].args, (std::vector<double>{double(c.mode), 128}));
    EXPECT_EQ(blends[1].args, (std::vector<double>{0, 0}));  // blending is off afterwards
  }

  session.Clear();
  DrawAnimationRotated(set, 100, 50, 1.5f);
  auto rotated = session.Calls("DrawImageRotated");
  ASSERT_EQ(rotated.size(), 1u);
  EXPECT_EQ(rotated[0].handle, handles[0]);
  ASSERT_EQ(rotated[0].args.size(), 6u);
  EXPECT_EQ(rotated[0].args[0], 100);
  EXPECT_EQ(rotated[0].args[1], 50);
  EXPECT_EQ(rotated[0].args[2], 1.0);
  EXPECT_FLOAT_EQ(static_cast<float>(rotated[0].args[3]), 1.5f);
  EXPECT_EQ(rotated[0].args[4], 1);  // transparent
  EXPECT_EQ(rotated[0].args[5], 0);  // not mirrored

  session.Clear();
  // The four corners arrive as eight coordinates in the order given, followed by the transparency
  // flag.
  DrawAnimationQuad(set, 0, 1, 2, 3, 4, 5, 6, 7, 8);
  auto quads = session.Calls("DrawImageQuad");
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].args, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 1}));
}

// An empty animation has to be caught before the frame is chosen, since a modulo by zero frames is
// undefined. The check is on all recorded calls, so not even a change of drawing state may reach
// the platform.
TEST(MoverAnimationSet, MissingOrEmptyAnimationsDrawNothing) {
  platform::RecordingSession session;
  AnimationSet set;  // animation 0 exists but is empty
  DrawAnimation(set, 0, 0, 0);
  DrawAnimation(set, 3, 0, 0);
  DrawAnimationAtTime(set, 0, 0, 0, 0);
  DrawAnimationRotated(set, 0, 0, 0);
  EXPECT_TRUE(session.calls.empty());
}

// ---- The update pass ----------------------------------------------------------------------------

// A test behaviour chosen by the record's kind; every kind draws first, as movers do.
enum TestKind : int16_t { kStay = 0, kVanish = 1, kSpawnBack = 2, kSpawnFront = 3 };

MoverList* passList = nullptr;  // the list the spawning kinds insert into

// One object serves all records of a test, so whatever differs between records lives in the record
// itself, and seen collects the visits of the whole list in order.
class ScriptedMover : public BaseMover {
 public:
  void Move(MoverRecord& record, float targetX, float targetY) override {
    // Every visit leaves a trace in x, and a child copied below starts from the position already
    // moved.
    record.x += 1;
    DrawAnimation(*record.images, 0, static_cast<int>(record.x), static_cast<int>(record.y));
    seen.push_back({record.serial, targetX, targetY});
    // This only marks the record. The list is left alone here because the pass is still walking
    // it; the sweep of UpdateMoverList erases the record afterwards.
    if (record.kind == kVanish) record.life = 0;
    if ((record.kind == kSpawnBack || record.kind == kSpawnFront) && passList != nullptr) {
      const bool front = record.kind == kSpawnFront;
      // The kind must change before the copy is made, so that the child is a kStay too. A child
      // that kept kSpawnBack would append another when visited, and since the pass also reaches
      // records added at the back, it would never end. That is why front is worked out first.
      record.kind = kStay;  // spawns once
      MoverRecord child = record;
      child.serial = static_cast<int16_t>(record.serial + 100);
      if (front) {
        passList->push_front(child);
      } else {
        passList->push_back(child);
      }
    }
  }
  struct Visit {
    int16_t serial;
    float targetX, targetY;
  };
  std::vector<Visit> seen;
};

class MoverPass : public ::testing::Test {
 protected:
  void SetUp() override {
    FillAnimation(session, images, 1, 1);
    passList = &list;
  }
  // The list dies with the fixture, so the global pointer must not outlive the test.
  void TearDown() override { passList = nullptr; }

  // Returns the record inside the list, not the local copy, so a test can go on to set fields such
  // as x or images on what the pass will see.
  MoverRecord& Add(int16_t serial, int16_t kind, int16_t life, bool withMover = true) {
    MoverRecord r;
    r.serial = serial;
    r.kind = kind;
    r.life = life;
    r.images = &images;
    r.mover = withMover ? &mover : nullptr;
    list.push_back(r);
    return list.back();
  }
  std::vector<int16_t> Serials() const {
    std::vector<int16_t> out;
    for (const MoverRecord& r : list) out.push_back(r.serial);
    return out;
  }
  // Gives the order of the Move calls, including records that have since been erased, whereas
  // Serials gives what the list holds now. Comparing the two separates visiting from surviving.
  std::vector<int16_t> Visited() const {
    std::vector<int16_t> out;
    for (const auto& v : mover.seen) out.push_back(v.serial);
    return out;
  }

  platform::RecordingSession session;
  AnimationSet images;
  ScriptedMover mover;
  MoverList list;
};

TEST_F(MoverPass, VanishingRecordIsDrawnOnceMoreAndErasedInTheSamePass) {
  Add(1, kStay, 1);
  Add(2, kVanish, 5);
  // This record stands behind the one that vanishes, so its address would change if erasing
  // shifted the later records down.
  MoverRecord* last = &Add(3, kStay, 1);
  UpdateMoverList(list, 7.5f, 8.5f);
  EXPECT_EQ(Visited(), (std::vector<int16_t>{1, 2, 3}));
  EXPECT_EQ(session.Calls("DrawImage").size(), 3u);
  EXPECT_EQ(Serials(), (std::vector<int16_t>{1, 3}));
  EXPECT_EQ(&list.back(), last);  // survivors keep their address
  EXPECT_EQ(mover.seen[0].targetX, 7.5f);
  EXPECT_EQ(mover.seen[0].targetY, 8.5f);
}

TEST_F(MoverPass, RecordsWithoutMoverAreNotDrawnButAreSwept) {
  struct Case {
    int16_t life;
    bool kept;
  };
  // A record survives only with a life above zero: 1 stays, while 0 and -3 are both swept. The
  // sweep must not depend on a mover having run, because nothing else would remove such records.
  for (const Case& c : {Case{1, true}, Case{0, false}, Case{-3, false}}) {
    list.clear();
    session.Clear();
    Add(1, kStay, c.life, false).x = 40;
    UpdateMoverList(list, 0, 0);
    EXPECT_TRUE(session.calls.empty()) << c.life;
    EXPECT_EQ(list.size(), c.kept ? 1u : 0u) << c.life;
    if (c.kept) {
      EXPECT_EQ(list.front().x, 40);  // nor moved
    }
  }
}

TEST_F(MoverPass, BackInsertionsAreVisitedInThePassFrontOnesInTheNext) {
  Add(1, kSpawnBack, 1);
  Add(2, kStay, 1);
  // Record 1 appends 101 behind record 2 while the pass is at the front, so the walk still reaches
  // it: 1, 2, 101.
  UpdateMoverList(list, 0, 0);
  EXPECT_EQ(Visited(), (std::vector<int16_t>{1, 2, 101}));
  EXPECT_EQ(Serials(), (std::vector<int16_t>{1, 2, 101}));

  list.clear();
  mover.seen.clear();
  Add(1, kStay, 1);
  Add(2, kSpawnFront, 1);
  // Record 2 puts 102 ahead of record 1, a place the walk has already left, so it is in the list
  // after this pass but gets its first visit in the next one.
  UpdateMoverList(list, 0, 0);
  EXPECT_EQ(Visited(), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(Serials(), (std::vector<int16_t>{102, 1, 2}));
  mover.seen.clear();
  UpdateMoverList(list, 0, 0);
  EXPECT_EQ(Visited(), (std::vector<int16_t>{102, 1, 2}));
}

TEST_F(MoverPass, RecordsOfOneAnimationShowTheSameFrame) {
  AnimationSet shared;
  const auto handles = FillAnimation(session, shared, 4, 2);
  list.clear();
  for (int16_t serial : {1, 2}) Add(serial, kStay, 1).images = &shared;
  Add(3, kStay, 1).images = &shared;
  list.back().x = 300;  // made later, somewhere else
  // With period 2 and four pictures these counters select frames 0, 2 and 3. All three records
  // must agree, since the frame depends on the shared counter and not on when or where a record
  // was made.
  for (uint32_t frame : {0u, 5u, 6u}) {
    frameCounter = frame;
    session.Clear();
    UpdateMoverList(list, 0, 0);
    const auto draws = session.Calls("DrawImage");
    ASSERT_EQ(draws.size(), 3u);
    for (const auto& d : draws) EXPECT_EQ(d.handle, handles[(frame / 2) % 4]) << frame;
  }
  frameCounter = 0;
}

}  // namespace
