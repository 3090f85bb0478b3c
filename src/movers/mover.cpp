// Animation sets and the update pass every owner of a mover list runs. Looping animations are
// clocked by the global frame count, so every object drawn from one animation shows the same frame;
// one-shot animations (explosions) are clocked by the caller's own count of updates.
#include "movers/mover.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "frame/game_frame.h"
#include "platform/platform.h"

namespace {

// The animation at index, or null when the set has no such animation or it holds no frame. Drawing
// one of those is a caller's mistake; it draws nothing rather than reading past the arrays.
const Animation* DrawableAnimation(const AnimationSet& set, int index) {
  if (index < 0 || static_cast<size_t>(index) >= set.animations.size()) return nullptr;
  const Animation& animation = set.animations[static_cast<size_t>(index)];
  return animation.frames.empty() ? nullptr : &animation;
}

// A period below 1 would divide by zero; the loaders never set one.
uint32_t SafePeriod(const Animation& animation) {
  return animation.framePeriod < 1 ? 1u : static_cast<uint32_t>(animation.framePeriod);
}

// The looping frame choice: frame 0 for a single picture, else the global frame count stepped
// by the period, wrapping around the frames (unsigned arithmetic throughout).
int32_t LoopingFrame(const Animation& animation) {
  if (animation.frames.size() <= 1) return animation.frames[0];
  const uint32_t step = frameCounter / SafePeriod(animation);
  return animation.frames[step % static_cast<uint32_t>(animation.frames.size())];
}

// Index of animation i after the creation rule: an index not below the number of animations
// appends one new empty animation and becomes its index.
int EnsureAnimation(AnimationSet& set, int index) {
  if (index < 0 || static_cast<size_t>(index) >= set.animations.size()) {
    set.animations.emplace_back();
    return static_cast<int>(set.animations.size()) - 1;
  }
  return index;
}

}  // namespace

int AddFrame(AnimationSet& set, int index, int32_t handle) {
  const int i = EnsureAnimation(set, index);
  set.animations[static_cast<size_t>(i)].frames.push_back(handle);
  return i;
}

int SetFramePeriod(AnimationSet& set, int index, int32_t period) {
  const int i = EnsureAnimation(set, index);
  set.animations[static_cast<size_t>(i)].framePeriod = period;
  return i;
}

void DrawAnimation(const AnimationSet& set, int index, int x, int y) {
  if (PixelWorkSkipped()) return;
  const Animation* animation = DrawableAnimation(set, index);
  if (animation == nullptr) return;
  DrawImage(x, y, LoopingFrame(*animation), 1);
}

void DrawAnimationRotated(const AnimationSet& set, int x, int y, float angle) {
  if (PixelWorkSkipped()) return;
  const Animation* animation = DrawableAnimation(set, 0);
  if (animation == nullptr) return;
  DrawImageRotated(x, y, 1.0, angle, LoopingFrame(*animation), 1, 0);
}

void DrawAnimationBlended(const AnimationSet& set, int index, int x, int y, BlendMode mode,
                          int amount) {
  SetBlend(mode, amount);
  DrawAnimation(set, index, x, y);
  SetBlend(BlendMode::kNone, 0);
}

void DrawAnimationQuad(const AnimationSet& set, int index, int x1, int y1, int x2, int y2, int x3,
                       int y3, int x4, int y4) {
  if (PixelWorkSkipped()) return;
  const Animation* animation = DrawableAnimation(set, index);
  if (animation == nullptr) return;
  DrawImageQuad(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                static_cast<float>(y2), static_cast<float>(x3), static_cast<float>(y3),
                static_cast<float>(x4), static_cast<float>(y4), LoopingFrame(*animation), 1);
}

void DrawAnimationAtTime(const AnimationSet& set, int index, int x, int y, int16_t t) {
  if (PixelWorkSkipped()) return;
  const Animation* animation = DrawableAnimation(set, index);
  if (animation == nullptr) return;
  if (animation->frames.size() <= 1) {
    DrawImage(x, y, animation->frames[0], 1);
    return;
  }
  // A one-shot: nothing before its start or once its last frame has had its period.
  const int64_t period = SafePeriod(*animation);
  const int64_t length = static_cast<int64_t>(animation->frames.size()) * period;
  if (t < 0 || t >= length) return;
  DrawImage(x, y, animation->frames[static_cast<size_t>(t / period)], 1);
}

void UpdateMoverList(MoverList& list, float targetX, float targetY) {
  // end() is fixed for a std::list, so records appended at the back during the pass are reached
  // in this same pass; one pushed at the front waits for the next.
  for (auto it = list.begin(); it != list.end();) {
    if (it->mover != nullptr) it->mover->Move(*it, targetX, targetY);
    if (it->life <= 0) {
      it = list.erase(it);
    } else {
      ++it;
    }
  }
}

MoverRecord PlacedRecord(float x, float y, int16_t width, int16_t height, int16_t hitWidth,
                         int16_t hitHeight, const AnimationSet& images, int32_t hitClass) {
  MoverRecord r;
  r.life = 1;
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  r.hitWidth = hitWidth;
  r.hitHeight = hitHeight;
  r.images = &images;
  r.hitClass = hitClass;
  return r;
}

void LinkedMoverList::RelinkFrom(const MoverList& from) {
  std::unordered_map<const MoverRecord*, MoverRecord*> place;
  place.reserve(from.size());
  auto t = begin();
  for (auto f = from.begin(); f != from.end(); ++f, ++t) place[&*f] = &*t;
  const auto relink = [&](MoverRecord*& link) {
    if (link == nullptr) return;
    const auto found = place.find(link);
    link = found != place.end() ? found->second : nullptr;
  };
  for (MoverRecord& r : *this) {
    relink(r.formationPrev);
    relink(r.formationNext);
  }
}
