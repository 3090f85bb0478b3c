// The sync code of a state of play.
#include "replays/play_state.h"

#include <zlib.h>

#include <cstring>

#include "frame/game_frame.h"
#include "platform/platform.h"
#include "shell/shoot_game.h"

namespace {

// Runs one CRC-32 over the raw bytes of each value added, every call going on from the last, so a
// value's order and width both shape the code.
class SyncHash {
 public:
  template <typename T>
  void Add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    crc_ = crc32(crc_, bytes, sizeof(T));
  }
  void AddList(const MoverList& list) {
    // The count goes in first, so a record moving from the end of one list to the start of the
    // next still changes the code.
    Add(static_cast<uint32_t>(list.size()));
    for (const MoverRecord& r : list) {
      Add(r.life);
      Add(r.x);
      Add(r.y);
      Add(r.kind);
    }
  }
  uint32_t Value() const { return static_cast<uint32_t>(crc_); }

 private:
  uLong crc_ = crc32(0L, Z_NULL, 0);
};

}  // namespace

uint32_t PlaySyncCode(const ShootGame& game) {
  SyncHash hash;
  // The frame counter and the generator are globals, not part of game, so the code fits only the
  // game now being played.
  hash.Add(frameCounter);
  hash.Add(game.scene);
  hash.Add(game.score);
  for (uint64_t word : RandomState()) hash.Add(word);
  const Player& player = game.player;
  hash.Add(player.lives);
  hash.Add(player.bombs);
  hash.Add(player.power);
  hash.Add(player.gauge);
  hash.AddList(player.shipParts);
  hash.AddList(player.shots);
  hash.AddList(player.homingShots);
  hash.Add(game.enemyManager.level);
  // An empty list still adds its zero count.
  hash.AddList(game.enemyManager.enemies);
  hash.AddList(game.enemyManager.enemyShots);
  hash.AddList(game.effectManager.effects);
  hash.AddList(game.effectManager.items);
  return hash.Value();
}
