// The homing laser's mover: the head runs a cubic Bezier curve from behind the ship to its aim
// point (and on past it), and a trail of 41 points follows the head, drawn as a ribbon of additive
// quads from the tail to the head. The shot's own x, y stay at its launch point.
#pragma once

#include "movers/mover.h"

class HormingMover : public BaseMover {
 public:
  // The target point is not used: a homing shot steers by its aim point.
  void Move(MoverRecord& record, float targetX, float targetY) override;
};

extern HormingMover hormingMover;

// Trail points a homing shot keeps (0 is the head) and the ribbon cells drawn along them.
constexpr int kTrailPoints = 41;
constexpr int kRibbonCells = 40;
