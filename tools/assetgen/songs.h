// The seven pieces of music of DATA: the sound each is the file of, how it is written, and how
// loud it is made. The pieces themselves are in songs_battle.cpp (the three battle themes) and
// songs_menu.cpp (title, name entry, game clear, game over).
#pragma once

#include <vector>

#include "audio_files.h"
#include "composition.h"
#include "frame/sound_files.h"

constexpr int kMusicKilobitsPerSecond = 160;

struct Piece {
  Sound sound;                  // the sound whose file this is (kSoundFiles gives its name)
  music::SongPlan (*plan)();    // how it is written
  float loudnessDecibels;       // RMS level it is brought to, dB below full scale
};

const std::vector<Piece>& AllPieces();

// The finished loop, levelled: at the piece's loudness, its peak never above -2 dBFS (so the
// decoded MP3 stays below -1 dBFS).
Channels RenderPiece(const Piece& piece);

namespace songs {

music::SongPlan Title();
music::SongPlan BattleOne();    // levels 1-10
music::SongPlan BattleTwo();    // levels 11-20
music::SongPlan BattleThree();  // levels 21 on
music::SongPlan GameClear();
music::SongPlan GameOver();
music::SongPlan NameEntry();

}  // namespace songs
