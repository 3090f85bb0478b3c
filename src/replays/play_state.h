// The state of play, declared once: everything a frame of play reads that the frames before it
// wrote. A kept state of a watched replay, the look-ahead and a jump copy and put back exactly what
// PlayVariables names, so adding a play variable is one line there. Resources (pictures, sounds,
// fonts) and what a replay sets once at its start (speed table, buttons, level, ranking scores)
// are not play state: they stay as they are.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "shell/shoot_game.h"

// The generator's state as a play variable: read, it gives the state; assigned, it puts it back.
struct RandomStatePlace {
  operator std::array<uint64_t, 4>() const { return RandomState(); }
  RandomStatePlace& operator=(const std::array<uint64_t, 4>& state) {
    RestoreRandomState(state);
    return *this;
  }
};

// Every play variable, where it lives, one a line: the game's, the frame's and the sound bank's.
// Game is ShootGame or const ShootGame.
template <typename Game>
auto PlayVariables(Game& game) {
  static RandomStatePlace random;
  return std::tie(game.player, game.enemyManager, game.effectManager, game.hud, game.overlays,
                  game.ranking, game.nameEntry, game.score, game.highScore, game.scene,
                  game.fpsWindowStart, game.inputRepeat, game.bgShown, game.bgTarget,
                  game.bgFadeAlpha, game.musicIndex, frameCounter, sceneStartMillis, measuredFps,
                  qualifiesForRanking, random, currentMusic, currentMusicSince,
                  appliedMusicVolume);
}

namespace play_state_detail {
template <typename T>
struct Value {
  using type = std::remove_const_t<T>;
};
template <>
struct Value<RandomStatePlace> {
  using type = std::array<uint64_t, 4>;
};
template <typename Places>
struct Values;
template <typename... T>
struct Values<std::tuple<T&...>> {
  using type = std::tuple<typename Value<T>::type...>;
};
}  // namespace play_state_detail

// A copy of every play variable's value, in PlayVariables' order.
using PlayState =
    play_state_detail::Values<decltype(PlayVariables(std::declval<ShootGame&>()))>::type;

// The state of play as it stands, and the game put back into a state taken earlier: the next
// frame played goes on from it as it went on then.
inline PlayState TakePlayState(const ShootGame& game) { return PlayState(PlayVariables(game)); }
inline void RestorePlayState(ShootGame& game, const PlayState& state) {
  PlayVariables(game) = state;
}

// A hash of the play state: frame count, scene, score, the generator, the player's counters and
// every listed object's life and position. Two runs that agree on it play alike. Its choice of
// values is fixed: the replays carry these codes.
uint32_t PlaySyncCode(const ShootGame& game);
