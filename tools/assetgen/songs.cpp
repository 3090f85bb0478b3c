// The table of the pieces of music and their levelling (see songs.h).
#include "songs.h"

#include <algorithm>
#include <cmath>

#include "sequencer.h"
#include "synth.h"

namespace {

constexpr float kPeakCeilingDecibels = -2.0f;

float StereoRms(const Channels& channels) {
  const float left = synth::RmsOf(channels[0]);
  const float right = synth::RmsOf(channels[1]);
  return std::sqrt(0.5f * (left * left + right * right));
}

}  // namespace

const std::vector<Piece>& AllPieces() {
  // The longest pieces first, so that the two encoders finish at about the same time.
  static const std::vector<Piece> pieces = {
      {Sound::kBattleMusic3, songs::BattleThree, -20.5f},
      {Sound::kBattleMusic2, songs::BattleTwo, -21.0f},
      {Sound::kBattleMusic1, songs::BattleOne, -21.5f},
      {Sound::kTitleMusic, songs::Title, -21.0f},
      {Sound::kNameEntryMusic, songs::NameEntry, -22.5f},
      {Sound::kGameClearMusic, songs::GameClear, -21.0f},
      {Sound::kGameOverMusic, songs::GameOver, -23.0f},
  };
  return pieces;
}

Channels RenderPiece(const Piece& piece) {
  Channels loop = music::Render(music::Arrange(piece.plan()));
  const float rms = StereoRms(loop);
  const float peak = std::max(synth::PeakOf(loop[0]), synth::PeakOf(loop[1]));
  if (rms <= 0.0f || peak <= 0.0f) return loop;
  const float gain = std::min(synth::DecibelsToGain(piece.loudnessDecibels) / rms,
                              synth::DecibelsToGain(kPeakCeilingDecibels) / peak);
  for (auto& channel : loop) synth::Scale(channel, gain);
  return loop;
}
