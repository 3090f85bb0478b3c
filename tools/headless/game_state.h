// One line of JSON with the state of a running game, as the headless runner prints it.
#pragma once

#include <cstdint>
#include <string>

class ShootGame;

// frame: the main-loop frames completed (the pause's frames too, so paused states differ).
// withPause adds the field `paused`: runs that never pause print the lines they always printed.
std::string StateJson(const ShootGame& game, uint32_t frame, bool withPause);
