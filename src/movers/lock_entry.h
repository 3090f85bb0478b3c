// The lock list shared by the enemy manager (which owns and refreshes it) and the player's homing
// weapon (which claims and finishes entries).
#pragma once

#include <cstdint>
#include <list>

struct LockEntry {
  int16_t serial = 0;  // serial of the locked enemy
  float x = 0, y = 0;  // its position at the last refresh
  int32_t age = 0;     // its age at the last refresh
  // 0 claimed by a homing shot, 1 alive and locked, 2 target destroyed, 3 finished (erased at the
  // end of the next enemy update).
  int32_t state = 0;
};

using LockList = std::list<LockEntry>;
