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
      {"BGM_Battle[21-ED].mp3", songs::BattleThree, -20.5f},
      {"BGM_Battle[11-20].mp3", songs::BattleTwo, -21.0f},
      {"BGM_Battle[01-10].mp3", songs::BattleOne, -21.5f},
      {"BGM_Title.mp3", songs::Title, -21.0f},
      {"BGM_Nameentry.mp3", songs::NameEntry, -22.5f},
      {"BGM_Gameclear.mp3", songs::GameClear, -21.0f},
      {"BGM_Gameover.mp3", songs::GameOver, -23.0f},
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
