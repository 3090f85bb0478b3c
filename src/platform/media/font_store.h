// Fonts behind font handles, through SDL2_ttf. A drawn string is rendered once into a picture
// (text over its edge, premultiplied) and kept in a small cache, then drawn by the renderer like
// any picture, in the blend mode and tint in force. Internal to the platform layer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/picture.h"

namespace platform {

class Renderer;

class FontStore {
 public:
  FontStore();
  ~FontStore();
  FontStore(const FontStore&) = delete;
  FontStore& operator=(const FontStore&) = delete;

  // Starts SDL2_ttf (once per process, counted); false when it cannot start.
  bool Init();
  // Closes every font and stops SDL2_ttf when no other store uses it.
  void Shutdown();

  // A font handle, or -1. face null (or empty) is the default face, DejaVu Sans; otherwise a path
  // of a TrueType file, falling back to the default face when it cannot be opened. size is the
  // pixel size (clamped 1-400); thickness 7 or more is bold; type 1 and 3 draw an edge, type 2 and
  // 3 are anti-aliased. edgeSize below 1 means an edge of 1 pixel.
  int Make(const char* face, int size, int thickness, int type, int edgeSize = -1);
  // The UTF-8 text with the top-left corner of its edge box at (x, y), in colour's RGB, over an
  // edge of edgeColour's RGB when the font has one. An unknown handle draws nothing.
  void Draw(Renderer& renderer, int x, int y, const char* text, uint32_t colour, int font,
            uint32_t edgeColour);
  // The picture Draw would draw, or an empty view (for tests and measuring).
  ImageView Render(const char* text, uint32_t colour, int font, uint32_t edgeColour);

 private:
  struct Font;
  using CacheKey = std::tuple<int, uint32_t, uint32_t, std::string>;
  std::vector<std::unique_ptr<Font>> fonts_;  // indexed by handle
  std::map<CacheKey, ImageView> cache_;       // rendered strings
  bool started_ = false;
};

}  // namespace platform
