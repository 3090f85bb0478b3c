// The movers of the ship's straight weapons: the laser bolt that flies turned along its flight,
// the ripple that rises and widens in steps, and the mad-ray block that slides right. Each class
// has one shared instance; records carry all state.
#pragma once

#include "movers/mover.h"

// A laser bolt: vx, vy in whole pixels per update; drawn centred on (x, y), turned along its flight.
class LaserMover : public BaseMover {
 public:
  void Move(MoverRecord& record, float targetX, float targetY) override;
};

// A ripple: rises 20 pixels per update (at 60 Hz), widening around its centre as its age grows;
// phase is the picture of its current width.
class RippleMover : public BaseMover {
 public:
  void Move(MoverRecord& record, float targetX, float targetY) override;
};

// A mad-ray block: slides right 24 pixels per update (at 60 Hz), drawn additively.
class MadrayMover : public BaseMover {
 public:
  void Move(MoverRecord& record, float targetX, float targetY) override;
};

extern LaserMover laserMover;
extern RippleMover rippleMover;
extern MadrayMover madrayMover;
