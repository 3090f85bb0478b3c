// The table of enemy kinds: mover, picture, centring, level speed and remains of each kind.
#include "enemies/enemy_kinds.h"

#include <array>

#include "enemies/enemy_movers.h"

namespace {

// clang-format off
//  kind                  mover            picture centred speed                    remains
constexpr std::array<EnemyKindInfo, kEnemyKindCount> kEnemyKinds{{
    {EnemyKind::kBoss,      &drawMover,      -1, false, LevelSpeed::kFixed,      Remains::kDebris},
    {EnemyKind::kChaser,    &chaseMover,      0, true,  LevelSpeed::kChaseTable, Remains::kDebris},
    {EnemyKind::kArc,       &palaboraMover,   1, false, LevelSpeed::kFixed,      Remains::kDebris},
    {EnemyKind::kFaller,    &fallingMover,    4, false, LevelSpeed::kFallTable,  Remains::kDebris},
    {EnemyKind::kDasher,    &destructMover,   2, true,  LevelSpeed::kFixed,      Remains::kBlueBlast},
    {EnemyKind::kFormation, &formationMover,  3, true,  LevelSpeed::kFixed,      Remains::kDebris},
}};
// clang-format on

constexpr bool InKindOrder() {
  // The lookups below index by the kind's number, so row i must hold kind i; with the chaser and
  // arc rows swapped, row 1 would hold kind 2 and the check gives false.
  for (size_t i = 0; i < kEnemyKinds.size(); ++i) {
    if (static_cast<size_t>(kEnemyKinds[i].kind) != i) return false;
  }
  return true;
}
// A row left out fails the build too: the last element would be zero-filled, and its kind 0 is not
// 5.
static_assert(InKindOrder(), "each EnemyKind names its own row");

}  // namespace

// No range check: the kind must be one of the enumerators.
const EnemyKindInfo& KindInfo(EnemyKind kind) { return kEnemyKinds[static_cast<size_t>(kind)]; }

const EnemyKindInfo* KindInfoOf(const MoverRecord& enemy) {
  // Numbers 0 to 5 pass; for null, EnemyPass leaves the speed alone and DrawLockMarker uses the
  // box corner.
  if (enemy.kind < 0 || static_cast<size_t>(enemy.kind) >= kEnemyKinds.size()) return nullptr;
  return &kEnemyKinds[static_cast<size_t>(enemy.kind)];
}
