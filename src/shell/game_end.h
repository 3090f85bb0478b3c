// The pictures of the two screens that end a game (game_end.cpp).
#pragma once

#include <cstdint>

struct GameEndScreens {
  int32_t gameOverImage = -1;
  int32_t gameClearImage = -1;
};
