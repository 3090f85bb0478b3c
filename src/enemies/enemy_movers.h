// The eight movers of the enemy side: the boss (drawn only, its path is the manager's), the boss's
// straight shots and braking light bullets, and the five enemy kinds it launches. Each class has one
// shared instance for the whole run; records point at these. Velocities are tenths of a pixel per
// update, angles milliradians, speed values pixels per update at 60 Hz before ScaleSpeed.
#pragma once

#include <cstdint>

#include "movers/mover.h"

// The boss: drawn at its position, tinted red while flashTimer counts down.
class DrawMover : public BaseMover {
 public:
  void Move(MoverRecord& record, float targetX, float targetY) override;
};

// Aimed shots and fire rings: fly straight on their velocity.
class StraightMover : public BaseMover {
 public:
  void Move(MoverRecord& record, float targetX, float targetY) override;
};

// Chasers (kind 1): re-aim at the target in whole pixels each time their timer runs out.
class ChaseMover : public BaseMover {
 public:
  void Move(MoverRecord& record, float targetX, float targetY) override;
};

// Arc enemies (kind 2): a decelerating rise on top of a constant downward drift.
class PalaboraMover : public BaseMover {
 public:
  void Move(MoverRecord& record, float targetX, float targetY) override;
};

// Fallers (kind 3): fly up, then re-enter above the target and fall.
class FallingMover : public BaseMover {
 public:
  void Move(MoverRecord& record, float targetX, float targetY) override;
};

// Dashers (kind 4): brake, turn toward the target, dash; every 55 updates.
class DestructMover : public BaseMover {
 public:
  void Move(MoverRecord& record, float targetX, float targetY) override;
};

// Formation members (kind 5): the leader aims for 30 updates; followers trace the one ahead.
class FormationMover : public BaseMover {
 public:
  void Move(MoverRecord& record, float targetX, float targetY) override;
};

// Light bullets: home on a fixed aim point while braking, then fly straight.
class SlowMover : public BaseMover {
 public:
  void Move(MoverRecord& record, float targetX, float targetY) override;
};

extern DrawMover drawMover;
extern StraightMover straightMover;
extern ChaseMover chaseMover;
extern PalaboraMover palaboraMover;
extern FallingMover fallingMover;
extern DestructMover destructMover;
extern FormationMover formationMover;
extern SlowMover slowMover;

// Float to integer toward zero, narrowed to a 16-bit record field (values of play stay in range).
inline int16_t TruncTo16(float value) { return static_cast<int16_t>(static_cast<int32_t>(value)); }
inline int16_t TruncTo16(double value) { return static_cast<int16_t>(static_cast<int32_t>(value)); }
