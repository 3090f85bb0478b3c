// The renderer benchmark: the same drawing work on our software renderer, on pixman and on SDL2's
// software renderer (SDL_CreateSoftwareRenderer on a 640 x 480 surface), each into its own
// 640 x 480 ARGB framebuffer. Every operation draws a fixed batch at fixed, seeded positions; the
// table at the end gives each renderer's CPU time per call (the machine is shared, so wall time
// carries other work) and our ratio to each peer (peer / ours:
// above 1 means we are faster).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/render/blend_kernels.h"
#include "platform/media/image_store.h"
#include "platform/render/renderer.h"

namespace {

// Runs one set of prebuilt pictures and positions through three canvases, Ours, Pixman and Sdl,
// which offer the same set of drawing methods. kOperations ties a named operation to one method
// call per canvas, and main registers a benchmark for each pair under the name operation/peer. As
// runs finish, TableReporter splits that name, stores the time in results, and prints the table
// from there in Finalize. A canvas is built once and keeps its framebuffer and drawing state from
// one operation to the next, so state that a later operation depends on has to be put back.
constexpr int kWidth = 640, kHeight = 480;

// ---- Shared work: pictures and positions
// ---------------------------------------------------------

// Straight ARGB sprite: a shaded disc with an anti-aliased rim, transparent outside.
std::vector<uint32_t> Disc(int size, uint32_t rgb) {
  std::vector<uint32_t> p(size_t(size) * size);
  const double r = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Measured from the pixel's centre, hence the 0.5.
      const double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
      // Alpha falls from 1 to 0 over the last half pixel inside the rim. With size 32, r is 16, so
      // a pixel centre at distance 15.75 gets 0.5, stored as 127.
      const double a = std::clamp((r - d) * 2.0, 0.0, 1.0);
      // Brightness drops from 1 at the centre to 0.5 at the rim. It stays positive even in the
      // corners (about 0.31 for size 32), so the conversions to unsigned below are well defined.
      const double shade = 1.0 - 0.5 * d / r;
      const uint32_t c = uint32_t(((rgb >> 16 & 255) * shade)) << 16 |
                         uint32_t(((rgb >> 8 & 255) * shade)) << 8 | uint32_t((rgb & 255) * shade);
      p[size_t(y) * size + x] = uint32_t(a * 255) << 24 | c;
    }
  }
  return p;
}

std::vector<uint32_t> Backdrop() {
  std::vector<uint32_t> p(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Red rises with x and green with y, up to 254 at the far edge (639 * 255 / 640), and blue
      // is an XOR pattern. Alpha is full everywhere, which lets the canvases treat this picture as
      // opaque.
      p[size_t(y) * kWidth + x] = 0xFF000000u | uint32_t(x * 255 / kWidth) << 16 |
                                  uint32_t(y * 255 / kHeight) << 8 | uint32_t((x ^ y) & 255);
    }
  }
  return p;
}

// Read in two ways: the plain and stretched draws take x, y as the top-left corner, the rotated
// ones as the centre.
struct Place {
  int x, y;
  double angle;  // radians
  int w, h;      // stretched size
};

// Seeded positions, partly off the screen's edges as in play.
std::vector<Place> Places(int count, int size, uint32_t seed) {
  std::vector<Place> places;
  uint32_t s = seed;
  auto next = [&s](int n) {
    s = s * 1664525u + 1013904223u;
    // The low bits of such a generator repeat with short periods, so they are dropped before the
    // remainder is taken. The unsigned arithmetic wraps by definition, so a seed gives the same
    // sequence on every machine.
    return int((s >> 8) % uint32_t(n));
  };
  for (int i = 0; i < count; ++i) {
    // Braces evaluate their items left to right, which fixes which random number goes to which
    // field; a call with parentheses would not. For size 32, x runs from -16 to 655. The angle
    // runs from 0 to 6.282, just under a full turn, and the stretched sides from 48 to 80.
    places.push_back({next(kWidth + size) - size / 2, next(kHeight + size) - size / 2,
                      next(6283) / 1000.0, 48 + next(33), 48 + next(33)});
  }
  return places;
}

// A homing ribbon: quads 12 wide along a winding curve, corners as whole pixels.
struct Quad {
  float c[8];  // top-left, top-right, bottom-right, bottom-left
};
// Walks along the curve and joins the edge across it at each step to the edge of the step before.
// The texture's width therefore lies across the ribbon and its height along it.
std::vector<Quad> Ribbon(int count) {
  std::vector<Quad> quads;
  double px = 0, py = 0, pax = 0, pay = 0, pbx = 0, pby = 0;
  for (int i = 0; i <= count; ++i) {
    const int k = i % 40;  // forty quads per ribbon
    const double t = k / 40.0, lane = (i / 40) % 30;
    const double x = 40 + 560 * t, y = 20 + lane * 15 + 60 * std::sin(t * 6.0 + lane);
    const double a = std::atan2(y - py, x - px);
    // 1.57 is about a quarter turn, so a and b lie 6 to either side of the curve point, at right
    // angles to the direction of travel.
    const double ax = std::trunc(x + 6 * std::cos(a - 1.57)),
                 ay = std::trunc(y + 6 * std::sin(a - 1.57));
    const double bx = std::trunc(x + 6 * std::cos(a + 1.57)),
                 by = std::trunc(y + 6 * std::sin(a + 1.57));
    // The first step of a ribbon has no edge behind it, so it only stores its own; otherwise a
    // quad would stretch from the end of one ribbon to the start of the next.
    if (k > 0) {
      quads.push_back({{float(pax), float(pay), float(pbx), float(pby), float(bx), float(by),
                        float(ax), float(ay)}});
    }
    px = x, py = y, pax = ax, pay = ay, pbx = bx, pby = by;
  }
  // Sets the length to exactly count. For 1200, the loop joins 39 quads in each run of 40 steps,
  // 1170 in all, and the rest are filled with zero corners and cover no area.
  quads.resize(size_t(count));
  return quads;
}

// The size given to Places matches the sprite drawn there, or for stretched the largest side that
// can come up (80). Each list has its own seed, so changing one leaves the others as they were.
struct Work {
  std::vector<uint32_t> backdrop = Backdrop();
  std::vector<uint32_t> sprite32 = Disc(32, 0xFFB040);
  std::vector<uint32_t> sprite64 = Disc(64, 0x60A0FF);
  std::vector<uint32_t> cell12 = Disc(12, 0x80FFFF);
  std::vector<Place> alpha = Places(1000, 32, 1);
  std::vector<Place> additive = Places(200, 64, 2);
  std::vector<Place> rotated = Places(500, 32, 3);
  std::vector<Place> stretched = Places(50, 80, 4);
  std::vector<Quad> ribbon = Ribbon(1200);
};
const Work& TheWork() {
  // Built on the first call, which comes from a canvas constructor and so falls outside the timed
  // loop. The canvases all read this one copy.
  static const Work work;
  return work;
}

// ---- Our renderer
// --------------------------------------------------------------------------------

struct Ours {
  platform::Renderer r;
  platform::ImageStore store;
  // Views obtained from store, held while further pictures are created in it; this relies on their
  // addresses staying put, and on store living as long as they are used.
  const platform::ImageView *backdrop, *sprite32, *sprite64, *cell12;
  Ours() {
    const Work& w = TheWork();
    backdrop =
        store.Get(store.Create(kWidth, kHeight, w.backdrop, platform::Transparency::kOpaque));
    sprite32 = store.Get(store.Create(32, 32, w.sprite32));
    sprite64 = store.Get(store.Create(64, 64, w.sprite64));
    cell12 = store.Get(store.Create(12, 12, w.cell12));
  }
  void Backdrop() { r.DrawImage(0, 0, *backdrop, 0); }
  void Box() {
    r.SetBlend(1, 64);
    r.FillBox(0, 0, kWidth, kHeight, 0, 1);
    r.SetBlend(0, 0);
  }
  void Alpha(int opacity, bool tint) {
    // Blend and tint stay set in the renderer, so both are put back after the batch. Full opacity
    // uses blend 0, and only lower values switch to 1.
    r.SetBlend(opacity < 255 ? 1 : 0, opacity);
    if (tint) r.SetTint(255, 128, 64);
    for (const Place& p : TheWork().alpha) r.DrawImage(p.x, p.y, *sprite32, 1);
    r.SetTint(255, 255, 255);
    r.SetBlend(0, 0);
  }
  void Additive() {
    r.SetBlend(2, 255);
    for (const Place& p : TheWork().additive) r.DrawImage(p.x, p.y, *sprite64, 1);
    r.SetBlend(0, 0);
  }
  void Rotated() {
    for (const Place& p : TheWork().rotated)
      r.DrawImageRotated(p.x, p.y, 1.0, p.angle, *sprite32, 1, 0);
  }
  void Quads() {
    r.SetBlend(2, 255);
    for (const Quad& q : TheWork().ribbon) {
      r.DrawImageQuad(q.c[0], q.c[1], q.c[2], q.c[3], q.c[4], q.c[5], q.c[6], q.c[7], *cell12, 1);
    }
    r.SetBlend(0, 0);
  }
  void Stretched() {
    for (const Place& p : TheWork().stretched)
      r.DrawImageStretched(p.x, p.y, p.x + p.w, p.y + p.h, *sprite32, 1);
  }
};

// ---- pixman
// --------------------------------------------------------------------------------------

pixman_image_t* PixmanPicture(int w, int h, const std::vector<uint32_t>& straight, bool opaque) {
  auto* bits = new uint32_t[size_t(w) * h];  // kept for the process's life
  for (size_t i = 0; i < straight.size(); ++i) bits[i] = platform::Premultiply(straight[i]);
  return pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, w, h, bits, w * 4);
}

// Builds the map from destination to source that pixman expects: source x = a * x + b * y + c,
// source y = d * x + e * y + f. The bottom row stays 0, 0, 1 from the identity. Values are rounded
// to 16.16 fixed point.
pixman_transform_t Affine(double a, double b, double c, double d, double e, double f) {
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_double_to_fixed(a);
  t.matrix[0][1] = pixman_double_to_fixed(b);
  t.matrix[0][2] = pixman_double_to_fixed(c);
  t.matrix[1][0] = pixman_double_to_fixed(d);
  t.matrix[1][1] = pixman_double_to_fixed(e);
  t.matrix[1][2] = pixman_double_to_fixed(f);
  return t;
}

struct Pixman {
  // The framebuffer behind dst, which holds a bare pointer into it, so this vector must not be
  // resized or replaced after construction.
  std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0xFF000000u);
  pixman_image_t* dst;
  pixman_image_t *backdrop, *sprite32, *sprite64, *cell12, *tint, *half;
  Pixman() {
    const Work& w = TheWork();
    dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
    backdrop = PixmanPicture(kWidth, kHeight, w.backdrop, true);
    sprite32 = PixmanPicture(32, 32, w.sprite32, false);
    sprite64 = PixmanPicture(64, 64, w.sprite64, false);
    cell12 = PixmanPicture(12, 12, w.cell12, false);
    for (pixman_image_t* i : {sprite32, sprite64, cell12})
      pixman_image_set_filter(i, PIXMAN_FILTER_NEAREST, nullptr, 0);
    // pixman colours have 16 bits per channel, and an 8-bit value v becomes v * 257: 128 gives
    // 0x8080 and 64 gives 0x4040. This is the same 255, 128, 64 tint the other canvases use.
    const pixman_color_t tintColour{0xFFFF, 0x8080, 0x4040, 0xFFFF};
    tint = pixman_image_create_solid_fill(&tintColour);
    // Makes the mask multiply each channel by its own value. Without it only the mask's alpha
    // would count, and as that is full the tint would have no effect.
    pixman_image_set_component_alpha(tint, 1);
    const pixman_color_t halfColour{0, 0, 0, 0x8080};
    half = pixman_image_create_solid_fill(&halfColour);
  }
  void Backdrop() {
    // SRC overwrites the destination without blending.
    pixman_image_composite32(PIXMAN_OP_SRC, backdrop, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth,
                             kHeight);
  }
  void Box() {
    // 64 * 257 widens opacity 64 to 16 bits. Black needs no premultiplying, as its channels are
    // zero at any alpha.
    const pixman_color_t black{0, 0, 0, 64 * 257};
    const pixman_box32_t box{0, 0, kWidth, kHeight};
    pixman_image_fill_boxes(PIXMAN_OP_OVER, dst, &black, 1, &box);
  }
  void Alpha(int opacity, bool tinted) {
    // A tint takes precedence over opacity. The half mask is fixed at 128, so any opacity below
    // 255 draws at 128; kOperations passes only 255 and 128, and another value would need a mask
    // of its own.
    pixman_image_t* mask = tinted ? tint : opacity < 255 ? half : nullptr;
    for (const Place& p : TheWork().alpha) {
      pixman_image_composite32(PIXMAN_OP_OVER, sprite32, mask, dst, 0, 0, 0, 0, p.x, p.y, 32, 32);
    }
  }
  void Additive() {
    for (const Place& p : TheWork().additive) {
      pixman_image_composite32(PIXMAN_OP_ADD, sprite64, nullptr, dst, 0, 0, 0, 0, p.x, p.y, 64, 64);
    }
  }
  void Rotated() {
    for (const Place& p : TheWork().rotated) {
      const double c = std::cos(p.angle), s = std::sin(p.angle);
      // Side of the upright square that holds the turned sprite, plus one pixel for rounding. At
      // 45 degrees, 32 * 1.414 = 45.25 rounds up to 46, giving 47.
      const int box = int(std::ceil(32 * (std::fabs(c) + std::fabs(s)))) + 1;
      const int x0 = p.x - box / 2, y0 = p.y - box / 2;
      // Destination point (x0 + i, y0 + j) -> sprite point, turned back about the centre.
      const double dx = x0 - p.x, dy = y0 - p.y;
      // Adding 16 moves the origin from the sprite's centre to its corner. At angle 0 the box is
      // 33 and dx is -16, so the offset is 0 and box pixel 0 reads sprite column 0. Box pixels
      // that map outside the sprite read as transparent and leave the destination alone.
      pixman_transform_t t = Affine(c, s, c * dx + s * dy + 16, -s, c, -s * dx + c * dy + 16);
      pixman_image_set_transform(sprite32, &t);
      pixman_image_composite32(PIXMAN_OP_OVER, sprite32, nullptr, dst, 0, 0, 0, 0, x0, y0, box,
                               box);
    }
    // The transform belongs to the image, and Alpha draws the same sprite32 expecting none.
    pixman_image_set_transform(sprite32, nullptr);
  }
  // Splits each quad along the diagonal from corner 0 to corner 2. A general quad has no single
  // affine map onto the cell, so each triangle gets its own transform and its own composite call.
  void Quads() {
    for (const Quad& q : TheWork().ribbon) {
      const double tex[4][2] = {{0, 0}, {12, 0}, {12, 12}, {0, 12}};
      const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
      for (const auto& tri : tris) {
        double s[3][2];
        for (int k = 0; k < 3; ++k) s[k][0] = q.c[2 * tri[k]], s[k][1] = q.c[2 * tri[k] + 1];
        const double e1x = s[1][0] - s[0][0], e1y = s[1][1] - s[0][1];
        const double e2x = s[2][0] - s[0][0], e2y = s[2][1] - s[0][1];
        const double det = e1x * e2y - e1y * e2x;
        // A triangle without area has no inverse, and the divisions below would fail. Corners are
        // whole pixels, so det is a whole number and this catches exactly the zero case, including
        // the all-zero quads that Ribbon may append.
        if (std::fabs(det) < 1e-9) continue;
        const double* t0 = tex[tri[0]];
        const double f1u = tex[tri[1]][0] - t0[0], f1v = tex[tri[1]][1] - t0[1];
        const double f2u = tex[tri[2]][0] - t0[0], f2v = tex[tri[2]][1] - t0[1];
        // Inverts the matrix of the two screen edges, then applies the result to the matching
        // texture edges to get the change in u and v per screen pixel. For screen corners (0,0),
        // (24,0), (24,12), det is 288, uX is 0.5, vY is 1 and the other two are 0: the cell is
        // stretched to double width only.
        const double ax = e2y / det, ay = -e2x / det, bx = -e1y / det, by = e1x / det;
        const double uX = ax * f1u + bx * f2u, uY = ay * f1u + by * f2u;
        const double vX = ax * f1v + bx * f2v, vY = ay * f1v + by * f2v;
        // The offsets make screen corner 0 land on its texture corner t0. The map takes
        // whole-screen coordinates, which fits the zero source and destination offsets in the
        // composite call.
        pixman_transform_t t = Affine(uX, uY, t0[0] - uX * s[0][0] - uY * s[0][1], vX, vY,
                                      t0[1] - vX * s[0][0] - vY * s[0][1]);
        pixman_image_set_transform(cell12, &t);
        pixman_triangle_t triangle;
        pixman_point_fixed_t* v[3] = {&triangle.p1, &triangle.p2, &triangle.p3};
        for (int k = 0; k < 3; ++k) {
          v[k]->x = pixman_double_to_fixed(s[k][0]);
          v[k]->y = pixman_double_to_fixed(s[k][1]);
        }
        pixman_composite_triangles(PIXMAN_OP_ADD, cell12, dst, PIXMAN_a8, 0, 0, 0, 0, 1, &triangle);
      }
    }
    pixman_image_set_transform(cell12, nullptr);
  }
  void Stretched() {
    for (const Place& p : TheWork().stretched) {
      // Source pixels per destination pixel: a width of 64 gives a step of 0.5, so each sprite
      // column covers two screen columns.
      pixman_transform_t t = Affine(32.0 / p.w, 0, 0, 0, 32.0 / p.h, 0);
      pixman_image_set_transform(sprite32, &t);
      pixman_image_composite32(PIXMAN_OP_OVER, sprite32, nullptr, dst, 0, 0, 0, 0, p.x, p.y, p.w,
                               p.h);
    }
    pixman_image_set_transform(sprite32, nullptr);
  }
};

// ---- SDL2's software renderer
// --------------------------------------------------------------------

SDL_Texture* SdlTexture(SDL_Renderer* r, int w, int h, const std::vector<uint32_t>& straight) {
  // The surface only borrows the pixels, and creating the texture copies them without writing, so
  // the const_cast does no harm and the surface can be freed at once. SDL blends straight alpha,
  // so nothing is premultiplied here.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(straight.data()), w, h,
                                                      32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  SDL_FreeSurface(s);
  return t;
}

struct Sdl {
  // Must be declared before r, since members are initialised in that order and the renderer draws
  // into this surface.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  SDL_Texture *backdrop, *sprite32, *sprite64, *cell12;
  Sdl() {
    const Work& w = TheWork();
    backdrop = SdlTexture(r, kWidth, kHeight, w.backdrop);
    sprite32 = SdlTexture(r, 32, 32, w.sprite32);
    sprite64 = SdlTexture(r, 64, 64, w.sprite64);
    cell12 = SdlTexture(r, 12, 12, w.cell12);
    // The blend mode is kept on the texture, so it is set once here. sprite64 and cell12 are only
    // ever drawn additively.
    SDL_SetTextureBlendMode(backdrop, SDL_BLENDMODE_NONE);
    SDL_SetTextureBlendMode(sprite32, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(sprite64, SDL_BLENDMODE_ADD);
    SDL_SetTextureBlendMode(cell12, SDL_BLENDMODE_ADD);
  }
  void Backdrop() {
    SDL_RenderCopy(r, backdrop, nullptr, nullptr);
    // SDL may queue draw commands and carry them out later. Flushing in each method puts the
    // actual drawing inside that operation's own timing.
    SDL_RenderFlush(r);
  }
  void Box() {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 64);
    SDL_RenderFillRect(r, nullptr);
    SDL_RenderFlush(r);
  }
  void Alpha(int opacity, bool tint) {
    SDL_SetTextureAlphaMod(sprite32, uint8_t(opacity));
    if (tint) SDL_SetTextureColorMod(sprite32, 255, 128, 64);
    for (const Place& p : TheWork().alpha) {
      const SDL_Rect d{p.x, p.y, 32, 32};
      SDL_RenderCopy(r, sprite32, nullptr, &d);
    }
    SDL_RenderFlush(r);
    // The colour and alpha factors stay on the texture, which Rotated and Stretched also draw, so
    // they go back to neutral.
    SDL_SetTextureColorMod(sprite32, 255, 255, 255);
    SDL_SetTextureAlphaMod(sprite32, 255);
  }
  void Additive() {
    for (const Place& p : TheWork().additive) {
      const SDL_Rect d{p.x, p.y, 64, 64};
      SDL_RenderCopy(r, sprite64, nullptr, &d);
    }
    SDL_RenderFlush(r);
  }
  void Rotated() {
    for (const Place& p : TheWork().rotated) {
      // SDL wants the unrotated rectangle, so the centre is moved back by half the sprite. The
      // null centre argument turns it about its own middle, and the angle is converted from
      // radians to degrees.
      const SDL_Rect d{p.x - 16, p.y - 16, 32, 32};
      SDL_RenderCopyEx(r, sprite32, nullptr, &d, p.angle * 180.0 / M_PI, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderFlush(r);
  }
  // Sends the whole batch as one indexed triangle list. The vectors are filled inside the timed
  // call, so building them counts towards the cost.
  void Quads() {
    std::vector<SDL_Vertex> v;
    std::vector<int> indices;
    // SDL_RenderGeometry takes texture coordinates from 0 to 1, not in pixels as in the pixman
    // version.
    const SDL_FPoint tex[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Quad& q : TheWork().ribbon) {
      const int base = int(v.size());
      for (int k = 0; k < 4; ++k)
        v.push_back({{q.c[2 * k], q.c[2 * k + 1]}, {255, 255, 255, 255}, tex[k]});
      // Two triangles share the diagonal from corner 0 to corner 2. The second quad has base 4 and
      // gives 4, 5, 6, 4, 6, 7.
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    }
    SDL_RenderGeometry(r, cell12, v.data(), int(v.size()), indices.data(), int(indices.size()));
    SDL_RenderFlush(r);
  }
  void Stretched() {
    for (const Place& p : TheWork().stretched) {
      const SDL_Rect d{p.x, p.y, p.w, p.h};
      SDL_RenderCopy(r, sprite32, nullptr, &d);
    }
    SDL_RenderFlush(r);
  }
};

// ---- Registration and the table of ratios
// --------------------------------------------------------

struct Operation {
  const char* name;
  int calls;  // drawing calls per batch
  bool pixmanHas, sdlHas;
  void (*ours)(Ours&);
  void (*pixman)(Pixman&);
  void (*sdl)(Sdl&);
};

const Operation kOperations[] = {
    {"full-screen opaque picture", 1, true, true, [](Ours& o) { o.Backdrop(); },
     [](Pixman& p) { p.Backdrop(); }, [](Sdl& s) { s.Backdrop(); }},
    {"full-screen box at opacity 64", 1, true, true, [](Ours& o) { o.Box(); },
     [](Pixman& p) { p.Box(); }, [](Sdl& s) { s.Box(); }},
    {"1000 alpha sprites 32x32", 1000, true, true, [](Ours& o) { o.Alpha(255, false); },
     [](Pixman& p) { p.Alpha(255, false); }, [](Sdl& s) { s.Alpha(255, false); }},
    {"1000 alpha sprites 32x32 at opacity 128", 1000, true, true,
     [](Ours& o) { o.Alpha(128, false); }, [](Pixman& p) { p.Alpha(128, false); },
     [](Sdl& s) { s.Alpha(128, false); }},
    {"1000 tinted alpha sprites 32x32", 1000, true, true, [](Ours& o) { o.Alpha(255, true); },
     [](Pixman& p) { p.Alpha(255, true); }, [](Sdl& s) { s.Alpha(255, true); }},
    {"200 additive sprites 64x64", 200, true, true, [](Ours& o) { o.Additive(); },
     [](Pixman& p) { p.Additive(); }, [](Sdl& s) { s.Additive(); }},
    {"500 rotated sprites 32x32", 500, true, true, [](Ours& o) { o.Rotated(); },
     [](Pixman& p) { p.Rotated(); }, [](Sdl& s) { s.Rotated(); }},
    {"1200 ribbon quads of a 12x12 cell", 1200, true, true, [](Ours& o) { o.Quads(); },
     [](Pixman& p) { p.Quads(); }, [](Sdl& s) { s.Quads(); }},
    {"50 stretched pictures", 50, true, true, [](Ours& o) { o.Stretched(); },
     [](Pixman& p) { p.Stretched(); }, [](Sdl& s) { s.Stretched(); }},
};

// Nanoseconds per call, by operation and renderer.
std::map<std::string, std::map<std::string, double>> results;

class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Single runs, or the median of repeated ones (--benchmark_repetitions).
      if (run.error_occurred) continue;
      // With repetitions, the single runs are stored first and the median, reported after them,
      // overwrites them. The other aggregates, such as mean and deviation, are skipped so that
      // they cannot replace it.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string name = run.run_name.str();
      // The last slash separates operation from peer, so a peer name must not contain one. Options
      // set on the registered benchmark itself, such as repetitions, would add further parts to
      // the name and upset this split.
      const size_t slash = name.rfind('/');
      const double calls = run.counters.count("calls") ? run.counters.at("calls").value : 1.0;
      // The adjusted time is per iteration in the run's unit, and dividing by the multiplier gives
      // seconds. A batch of 1000 calls taking 250 microseconds is 0.00025 s, or 250 ns per call.
      const double seconds =
          run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      results[name.substr(0, slash)][name.substr(slash + 1)] = seconds * 1e9 / calls;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-42s %10s %10s %10s %10s %9s %9s\n", "operation (ns per call)", "ours",
                "ours 4 px", "pixman", "SDL", "pixman/us", "SDL/us");
    for (const Operation& op : kOperations) {
      // Indexing creates missing entries as 0, so an operation or peer that was filtered out or
      // not registered prints as 0 and does not fail. The ratios check ours first to avoid
      // dividing by zero.
      auto& row = results[op.name];
      const double ours = row["ours"], narrow = row["ours-4px"], pix = row["pixman"],
                   sdl = row["sdl"];
      std::printf("%-42s %10.1f %10.1f %10.1f %10.1f %9.2f %9.2f\n", op.name, ours, narrow, pix,
                  sdl, ours > 0 ? pix / ours : 0.0, ours > 0 ? sdl / ours : 0.0);
    }
  }
};

// wide: whether our renderer may use its wider row kernels than four pixels (it does wherever it
// can: eight or sixteen pixels).
template <typename Canvas>
void Register(const Operation& op, const char* peer, void (*draw)(Canvas&), bool wide = true) {
  benchmark::RegisterBenchmark((std::string(op.name) + "/" + peer).c_str(),
                               [&op, draw, wide](benchmark::State& state) {
                                 // One canvas per Canvas type, shared by all its operations and by
                                 // both kernel widths. The library may call this function several
                                 // times while it settles the iteration count, and setup is
                                 // neither repeated nor timed in the loop.
                                 static Canvas canvas;
                                 // The width is a setting outside the canvas, so it is set on
                                 // every run; otherwise a four-pixel run would leave its width to
                                 // the one after it.
                                 platform::UseKernelWidth(wide ? 16 : 4);
                                 for (auto _ : state) {
                                   draw(canvas);
                                   // Makes the compiler assume that memory is read here, so it
                                   // cannot drop the framebuffer writes.
                                   benchmark::ClobberMemory();
                                 }
                                 state.counters["calls"] = op.calls;
                               })
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  // Iterates by reference because Register keeps the address of op; a copy would be gone by the
  // time the benchmarks run.
  for (const Operation& op : kOperations) {
    Register<Ours>(op, "ours", op.ours);
    // The narrow variant is added only if asking for 16 yields more than four; otherwise it would
    // time the same kernels twice, and its column stays 0.
    if (platform::UseKernelWidth(16) > 4) Register<Ours>(op, "ours-4px", op.ours, false);
    if (op.pixmanHas) Register<Pixman>(op, "pixman", op.pixman);
    if (op.sdlHas) Register<Sdl>(op, "sdl", op.sdl);
  }
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
