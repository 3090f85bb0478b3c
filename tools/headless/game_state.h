// One line of JSON with the state of a running game, as the headless runner prints it.
#pragma once

#include <string>

class ShootGame;

std::string StateJson(const ShootGame& game);
