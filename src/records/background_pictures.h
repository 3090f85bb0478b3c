// The numbers of the background pictures: the ten levels' (0-9), then the menus' own. The shell
// keeps the pictures and their fade, the menus name the one they fade to, and a replay file
// stores the fade it starts from.
#pragma once

#include <cstdint>

namespace BackgroundPicture {
constexpr int16_t kLevels = 10;  // 0-9, one for each level of the cycle
constexpr int16_t kTitle = 10;
constexpr int16_t kRanking = 11;
constexpr int16_t kConfig = 12;
constexpr int16_t kQuit = 13;
constexpr int16_t kCount = 14;
}  // namespace BackgroundPicture
