// screen_probe: reads a screenshot of the game's window as a player would, by matching it against
// the game's own pictures (converted from DATA to PNG). Only the fully opaque pixels of a picture
// are compared, so whatever lies under its transparent and soft edges does not matter.
//   screen_probe shows SCREEN PICTURE PX PY W H X Y
//       exit 0 when the screen shows the picture's W x H rectangle at (PX, PY) drawn at (X, Y)
//   screen_probe find SCREEN PICTURE PX PY W H
//       prints "X Y", the top-left place where the screen comes nearest to the picture's
//       rectangle; exit 1 when not even half of its opaque pixels match anywhere
//   screen_probe digits SCREEN DIGITS X:Y:COLS...
//       prints the digit shown at each (X, Y), matched on its first COLS columns against the ten
//       20 x 20 digit pictures at (20 d, 40) of DIGITS; ? where none matches clearly
// Exit status 2 for bad arguments or unreadable files.
#include <png.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

constexpr int kChannelTolerance = 10;  // of 255: rounding and decoding differences
constexpr int kDigitSize = 20;

std::optional<Picture> ReadPng(const char* path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path) == 0) {
    std::fprintf(stderr, "screen_probe: %s: %s\n", path, image.message);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "screen_probe: %s: %s\n", path, image.message);
    return std::nullopt;
  }
  return picture;
}

struct Match {
  int opaque = 0;     // fully opaque pixels of the picture's rectangle
  int differing = 0;  // of those, pixels the screen shows in another colour
};

// Compares the picture's rectangle (px, py, w, h) with the screen at (x, y); pixels outside either
// picture count as differing.
Match Compare(const Picture& screen, const Picture& picture, int px, int py, int w, int h, int x,
              int y) {
  Match m;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      if (px + i < 0 || py + j < 0 || px + i >= picture.width || py + j >= picture.height) continue;
      const uint8_t* p = picture.At(px + i, py + j);
      if (p[3] != 255) continue;
      ++m.opaque;
      if (x + i < 0 || y + j < 0 || x + i >= screen.width || y + j >= screen.height) {
        ++m.differing;
        continue;
      }
      const uint8_t* s = screen.At(x + i, y + j);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(p[c] - s[c]) > kChannelTolerance) {
          ++m.differing;
          break;
        }
      }
    }
  }
  return m;
}

// Fewer than 1 in 200 of the opaque pixels off, with enough of them to tell.
bool Matches(const Match& m) { return m.opaque >= 50 && m.differing * 200 < m.opaque; }

int Shows(const Picture& screen, const Picture& picture, char** args) {
  const int px = std::atoi(args[0]), py = std::atoi(args[1]), w = std::atoi(args[2]),
            h = std::atoi(args[3]), x = std::atoi(args[4]), y = std::atoi(args[5]);
  const Match m = Compare(screen, picture, px, py, w, h, x, y);
  std::printf("%d of %d opaque pixels differ\n", m.differing, m.opaque);
  return Matches(m) ? 0 : 1;
}

// The place where the screen comes nearest to the picture's rectangle, when at least half of its
// opaque pixels match there (sprites fly over explosions and under glows).
int Find(const Picture& screen, const Picture& picture, char** args) {
  const int px = std::atoi(args[0]), py = std::atoi(args[1]), w = std::atoi(args[2]),
            h = std::atoi(args[3]);
  std::vector<std::pair<int, int>> opaque;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      if (px + i < 0 || py + j < 0 || px + i >= picture.width || py + j >= picture.height) continue;
      if (picture.At(px + i, py + j)[3] == 255) opaque.emplace_back(i, j);
    }
  }
  if (opaque.size() < 50) return 1;
  size_t best = opaque.size() / 2;  // more misses than this is no match
  int bestX = -1, bestY = -1;
  for (int y = 0; y + h <= screen.height; ++y) {
    for (int x = 0; x + w <= screen.width; ++x) {
      size_t misses = 0;
      for (const auto& [i, j] : opaque) {
        const uint8_t* p = picture.At(px + i, py + j);
        const uint8_t* s = screen.At(x + i, y + j);
        for (int c = 0; c < 3; ++c) {
          if (std::abs(p[c] - s[c]) > kChannelTolerance) {
            ++misses;
            break;
          }
        }
        if (misses >= best) break;  // no better than the best place so far
      }
      if (misses < best) {
        best = misses;
        bestX = x;
        bestY = y;
      }
    }
  }
  if (bestX < 0) return 1;
  std::printf("%d %d\n", bestX, bestY);
  return 0;
}

// The digit at (x, y): the best match must be near exact and clearly ahead of the runner-up.
char ReadDigit(const Picture& screen, const Picture& digits, int x, int y, int cols) {
  int best = -1, bestOff = 1 << 30, secondOff = 1 << 30;
  for (int d = 0; d < 10; ++d) {
    const int off = Compare(screen, digits, kDigitSize * d, 40, cols, kDigitSize, x, y).differing;
    if (off < bestOff) {
      secondOff = bestOff;
      bestOff = off;
      best = d;
    } else if (off < secondOff) {
      secondOff = off;
    }
  }
  return bestOff <= 2 && secondOff >= 10 ? static_cast<char>('0' + best) : '?';
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (!((command == "shows" && argc == 10) || (command == "find" && argc == 8) ||
        (command == "digits" && argc >= 5))) {
    std::fprintf(stderr,
                 "usage: screen_probe shows SCREEN PICTURE PX PY W H X Y\n"
                 "       screen_probe find SCREEN PICTURE PX PY W H\n"
                 "       screen_probe digits SCREEN DIGITS X:Y:COLS...\n");
    return 2;
  }
  const auto screen = ReadPng(argv[2]);
  const auto picture = ReadPng(argv[3]);
  if (!screen || !picture) return 2;
  if (command == "shows") return Shows(*screen, *picture, argv + 4);
  if (command == "find") return Find(*screen, *picture, argv + 4);

  std::string text;
  for (int k = 4; k < argc; ++k) {
    int x = 0, y = 0, cols = 0;
    if (std::sscanf(argv[k], "%d:%d:%d", &x, &y, &cols) != 3 || cols < 1 || cols > kDigitSize) {
      std::fprintf(stderr, "screen_probe: bad digit place %s\n", argv[k]);
      return 2;
    }
    text += ReadDigit(*screen, *picture, x, y, cols);
  }
  std::printf("%s\n", text.c_str());
  return 0;
}
