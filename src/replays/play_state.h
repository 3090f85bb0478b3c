// The state of play a replay copies: what a frame of play reads that the frames before it wrote.
#pragma once

#include <cstdint>

class ShootGame;

// A hash of the play state: frame count, scene, score, the generator, the player's counters and
// every listed object's life and position. Two runs that agree on it play alike.
uint32_t PlaySyncCode(const ShootGame& game);
