// The synthesised drum kit of the music: kick, snare, hats, crash and two toms, each rendered once
// per piece and then mixed at every hit.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "sequencer.h"

namespace music {

class DrumKit {
 public:
  // punch: the kick's weight and the snare's crack, 1 normal.
  explicit DrumKit(float punch);
  const std::vector<float>& Sound(Drum drum) const { return sounds_[static_cast<std::size_t>(drum)]; }
  // Where each drum sits in the stereo field, -1 left .. 1 right.
  static float Pan(Drum drum);

 private:
  std::array<std::vector<float>, 7> sounds_;
};

}  // namespace music
