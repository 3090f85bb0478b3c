// Conversion of straight pixels into the premultiplied form the renderer draws, and the flags that
// let it take its fast paths (opaque pictures copy, key-colour pictures select).
#include "platform/picture.h"

namespace platform {

namespace {

// x / 255 rounded to nearest, exact for 0 <= x <= 65535 - 255.
inline uint32_t Div255(uint32_t x) {
  // Adding 128 makes the result round to nearest, and the shifts then replace the division: 128 *
  // 255 = 32640 becomes 32768, and (32768 + 128) >> 8 is 128.
  x += 128;
  return (x + (x >> 8)) >> 8;
}

}  // namespace

uint32_t Premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  // The largest product, 255 * 254, stays within Div255's exact range. For 0x80FF0000, red becomes
  // 128 and the result is 0x80800000.
  const uint32_t r = Div255(((argb >> 16) & 255) * a);
  const uint32_t g = Div255(((argb >> 8) & 255) * a);
  const uint32_t b = Div255((argb & 255) * a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t Unpremultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  auto channel = [a](uint32_t c) {
    // Adding a / 2 rounds to nearest; a is not zero here. A channel above its alpha would overflow
    // into its neighbour, hence the cap: 200 at alpha 100 gives 510, returned as 255.
    const uint32_t v = (c * 255 + a / 2) / a;
    return v > 255 ? 255u : v;
  };
  return (a << 24) | (channel((argb >> 16) & 255) << 16) | (channel((argb >> 8) & 255) << 8) |
         channel(argb & 255);
}

std::shared_ptr<Picture> Picture::FromStraight(int width, int height,
                                               std::span<const uint32_t> argb, Transparency kind) {
  auto picture = std::make_shared<Picture>();
  // A bad size yields an empty picture, not a null pointer, and Analyse is not run on it.
  if (width <= 0 || height <= 0) return picture;
  const size_t count = size_t(width) * size_t(height);
  picture->width = width;
  picture->height = height;
  picture->pixels.assign(count, 0);
  // Surplus input is ignored, and pixels missing from a short span stay transparent.
  const size_t given = argb.size() < count ? argb.size() : count;
  for (size_t i = 0; i < given; ++i) {
    const uint32_t p = argb[i];
    switch (kind) {
      case Transparency::kAlpha:
        picture->pixels[i] = Premultiply(p);
        break;
      case Transparency::kKeyColour:
        // Black is the key whatever its alpha; every other colour becomes fully opaque.
        picture->pixels[i] = (p & 0xFFFFFFu) == 0 ? 0u : (p | 0xFF000000u);
        break;
      case Transparency::kOpaque:
        picture->pixels[i] = p | 0xFF000000u;
        break;
    }
  }
  picture->Analyse();
  return picture;
}

// One partly transparent pixel settles both flags, so the scan stops there. Changing pixels later
// requires another call.
void Picture::Analyse() {
  opaque = true;
  binaryAlpha = true;
  for (uint32_t p : pixels) {
    const uint32_t a = p >> 24;
    if (a != 255) {
      opaque = false;
      if (a != 0) {
        binaryAlpha = false;
        return;
      }
    }
  }
}

}  // namespace platform
