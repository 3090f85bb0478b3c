// The kinds of object on the enemy list: the boss and the five kinds of enemy it launches, each
// kind's properties in one table. A kind's number is the one its mover record keeps in `kind`
// (and the replays' sync codes hash), so the numbers stay as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "movers/mover.h"

enum class EnemyKind : int16_t {
  kBoss = 0,
  kChaser = 1,     // re-aims at the ship now and then
  kArc = 2,        // thrown in an arc, drifting down
  kFaller = 3,     // flies up, then falls from above the ship
  kDasher = 4,     // brakes, turns to the ship, dashes
  kFormation = 5,  // a leader and the members that trace it
};
constexpr size_t kEnemyKindCount = 6;

// How a kind's speed follows the level: not at all, or by one of the enemy manager's tables.
enum class LevelSpeed : uint8_t { kFixed, kChaseTable, kFallTable };

// What an enemy leaves when destroyed: debris, or a blue blast that destroys the ship on contact.
enum class Remains : uint8_t { kDebris, kBlueBlast };

struct EnemyKindInfo {
  EnemyKind kind;
  BaseMover* mover;  // the mover its records point at
  int picture;       // EnemyManager::enemyImages index; -1 for the boss, which has its own
  bool centred;      // drawn centred on (x, y): the lock marker goes round the picture, not the box
  LevelSpeed speed;
  Remains remains;
};

// The kinds by number.
const EnemyKindInfo& KindInfo(EnemyKind kind);

// The kind of a record on the enemy list.
inline EnemyKind EnemyKindOf(const MoverRecord& enemy) {
  return static_cast<EnemyKind>(enemy.kind);
}
// The number a record keeps for a kind.
constexpr int16_t KindNumber(EnemyKind kind) { return static_cast<int16_t>(kind); }
// The table's row of a record, or null for a record of no kind (the ship, an item).
const EnemyKindInfo* KindInfoOf(const MoverRecord& enemy);
