// The mover model every moving object of play shares: one record type kept by value in linked
// lists, a stateless mover with one shared instance per class that moves and draws a record, and
// the animation sets records are drawn from. Units: screen pixels, velocities in tenths of a pixel
// per update, angles in milliradians.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "platform/platform.h"

struct AnimationSet;
class BaseMover;

// Storage used only by homing shots: their curve, trail and ribbon.
struct HomingStorage {
  float ribbonPrevAX = 0, ribbonPrevAY = 0, ribbonPrevBX = 0, ribbonPrevBY = 0;
  float ribbonCurAX = 0, ribbonCurAY = 0, ribbonCurBX = 0, ribbonCurBY = 0;
  float curveT = 0;      // age / curveSteps
  float curveSteps = 0;  // updates the head takes to run the whole curve
  float curveStartX = 0, curveStartY = 0;
  float curveControl1X = 0, curveControl1Y = 0;
  float curveControl2X = 0, curveControl2Y = 0;
  float curveEndX = 0, curveEndY = 0;
  int16_t trailIndex = 0;   // trail point being processed during the trail pass
  int16_t trailLength = 0;  // segments to process in this update: 40, or 0 to stop early
  std::array<float, 50> trailX{}, trailY{};  // index 0 is the head; 0-40 in use
  std::array<float, 50> trailAngle{};        // direction of travel, radians
  uint8_t arrived = 0;  // 1 once the head came within 10 pixels of the aim point
};

// A record's homing storage, made on first use and copied with the record: only homing shots have
// one, so the hundreds of items and effects a boss leaves stay small.
class HomingSlot {
 public:
  HomingSlot() = default;
  HomingSlot(const HomingSlot& other) { *this = other; }
  HomingSlot& operator=(const HomingSlot& other) {
    if (other.storage_ == nullptr) {
      storage_.reset();
    } else if (storage_ == nullptr) {
      storage_ = std::make_unique<HomingStorage>(*other.storage_);
    } else if (this != &other) {
      *storage_ = *other.storage_;
    }
    return *this;
  }
  HomingSlot(HomingSlot&&) noexcept = default;
  HomingSlot& operator=(HomingSlot&&) noexcept = default;

  // The storage to write, made as a new record has it when the record has none yet.
  HomingStorage& Get() {
    if (storage_ == nullptr) storage_ = std::make_unique<HomingStorage>();
    return *storage_;
  }
  // Reading without making one: a record without storage reads as a new record's.
  const HomingStorage& Peek() const { return storage_ != nullptr ? *storage_ : kNone; }

 private:
  static inline const HomingStorage kNone{};
  std::unique_ptr<HomingStorage> storage_;
};

struct MoverRecord {
  int16_t life = 0;    // hit points, or 1/0 alive/gone; <= 0 is erased by the owner's pass
  float x = 0, y = 0;  // top-left of the sprite box (centre for rotated drawing)
  int16_t width = 0, height = 0;         // sprite box, pixels
  int16_t hitWidth = 0, hitHeight = 0;   // hit box, centred in the sprite box
  int16_t flashTimer = 0;                // damage flash countdown, updates
  const AnimationSet* images = nullptr;  // not owned
  int32_t hitClass = 0;     // 0 untested, 1 destroyed by a hit, 2 loses life per hit, 3 unharmed
  int16_t timer = 0;        // mover-specific countdown
  int16_t vx = 0, vy = 0;   // tenths of a pixel per update
  int16_t angle = 0;        // milliradians
  int16_t kind = 0;         // kind within its list
  int16_t levelFactor = 0;  // ((level - 1) mod 10) + 1 at spawn
  // Updates received in the enemy list. Kept wider than 16 bits so a long-lived boss never wraps.
  int32_t age = 0;
  int16_t deathStarted = 0;
  int32_t deathStartAge = 0;  // age when the destruction began (as wide as age)
  int16_t serial = 0;         // spawn number of an enemy, unique within a game
  int16_t phase = 0;          // boss: 0 fighting, 1 being destroyed, 2 finished; weapons: stage
  int16_t speed = 0;          // pixels per update before ScaleSpeed
  int16_t animIndex = 0;      // animation of images to draw (dasher: frame of animation 0)
  int16_t leader = 0;         // formation: 1 moves by itself, 0 follows formationPrev
  int16_t savedVx = 0, savedVy = 0;
  int16_t lockMarker = 0;  // enemies: lock marker closing step 0-24; slowing bullets: size
  int16_t lockState = 0;   // enemies: 1 locked; the player's parts: their role
  int16_t aimX = 0, aimY = 0;
  int16_t targetSerial = 0, targetState = 0;
  std::array<int16_t, 4> historyX{}, historyY{};  // newest first
  MoverRecord* formationPrev = nullptr;           // not owned
  MoverRecord* formationNext = nullptr;           // not owned
  uint8_t lockProtected = 0;
  HomingSlot homing;
  BaseMover* mover = nullptr;  // shared instance, not owned; null: moved by hand
};

// Records keep their address while listed (formation neighbours point at each other).
using MoverList = std::list<MoverRecord>;

// A list whose records link to one another (formations): a copy's links point at the copy's own
// records, a link to a record outside the list is cleared. Moving keeps the records where they are.
class LinkedMoverList : public MoverList {
 public:
  using MoverList::MoverList;
  LinkedMoverList() = default;
  LinkedMoverList(const LinkedMoverList& other) : MoverList(other) { RelinkFrom(other); }
  LinkedMoverList(LinkedMoverList&&) = default;
  LinkedMoverList& operator=(const LinkedMoverList& other) {
    if (this != &other) {
      MoverList::operator=(other);
      RelinkFrom(other);
    }
    return *this;
  }
  LinkedMoverList& operator=(LinkedMoverList&&) = default;
  ~LinkedMoverList() = default;

 private:
  // Points the links of this copy of `from` at this list's records.
  void RelinkFrom(const MoverList& from);
};

// A new record of play: alive (life 1) at (x, y), with its sprite box and its hit box (pixels), its
// pictures and its collision class; every other field as a new record has it. Each owner sets
// what else its objects carry (mover, timer, speed...).
MoverRecord PlacedRecord(float x, float y, int16_t width, int16_t height, int16_t hitWidth,
                         int16_t hitHeight, const AnimationSet& images, int32_t hitClass);

class BaseMover {
 public:
  virtual ~BaseMover() = default;
  // Advances the record by one update toward the target point, draws it once, and sets life 0
  // when the object must disappear. Never inserts into or erases from a list.
  virtual void Move(MoverRecord& record, float targetX, float targetY) = 0;
};

struct Animation {
  std::vector<int32_t> frames;  // image handles
  int32_t framePeriod = 1;      // frameCounter ticks per frame
};

struct AnimationSet {
  std::vector<Animation> animations{Animation{}};  // a new set holds one empty animation
};

int AddFrame(AnimationSet& set, int index, int32_t handle);
int SetFramePeriod(AnimationSet& set, int index, int32_t period);
// The drawing calls below return at once while pixel work is skipped (a replay's unseen frames).
void DrawAnimation(const AnimationSet& set, int index, int x, int y);
void DrawAnimationRotated(const AnimationSet& set, int x, int y, float angle);
void DrawAnimationBlended(const AnimationSet& set, int index, int x, int y, BlendMode mode,
                          int amount);
void DrawAnimationQuad(const AnimationSet& set, int index, int x1, int y1, int x2, int y2, int x3,
                       int y3, int x4, int y4);
void DrawAnimationAtTime(const AnimationSet& set, int index, int x, int y, int16_t t);

// The update pass: Move every record that has a mover, erase those whose life is 0 or less.
void UpdateMoverList(MoverList& list, float targetX, float targetY);
