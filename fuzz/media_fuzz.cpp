// Fuzz target: any bytes as a picture file and as a sound file, loaded the way start-up loads DATA.
// The picture is decoded and cut into the ranking font's grid of cells, and every pixel a cell
// shows is read back; the same bytes are then loaded as an effect (WAV, decoded whole) and as a
// piece of music (MP3, its frames checked before the stream opens).
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "input_file.h"
#include "platform/media/image_store.h"
#include "platform/media/mixer_sounds.h"
#include "platform/media/sound_check.h"

namespace {

platform::MixerSounds* sounds = nullptr;

// One file of the input in a folder of the run's own; the other names are links to it, so each
// loader sees its extension.
std::string mediaFile, asEffect, asMusic;


// Reads every pixel of a view, so a view reaching outside its picture shows as a finding.
uint32_t TouchView(const platform::ImageView& view) {
  uint32_t sum = 0;
  for (int row = 0; row < view.height; ++row) {
    for (int column = 0; column < view.width; ++column) sum += view.At(column, row);
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string folder;
  folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
           "/zandrelle-fuzz-media-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) std::abort();
  std::atexit([] { std::filesystem::remove_all(folder); });
  mediaFile = folder + "/media.bin";
  asEffect = folder + "/media.wav";
  asMusic = folder + "/media.mp3";
  if (::symlink("media.bin", asEffect.c_str()) != 0 ||
      ::symlink("media.bin", asMusic.c_str()) != 0) {
    std::abort();
  }
  sounds = new platform::MixerSounds();  // lives for the whole run, like the game's
  if (!sounds->Open(false)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteInputFile(mediaFile.c_str(), data, size)) std::abort();

  platform::ImageStore images;
  std::array<int, 104> cells{};
  if (images.LoadCells(mediaFile.c_str(), int(cells.size()), 13, 8, 32, 32, cells.data()) == 0) {
    volatile uint32_t sink = 0;
    for (int handle : cells) {
      const platform::ImageView* view = images.Get(handle);
      if (view == nullptr) std::abort();  // every cell has a handle, possibly an empty one
      if (!view->Empty()) sink = sink + TouchView(*view);
    }
    // A cut from numbers in the file itself, as the shell cuts pictures out of its sheets.
    if (size >= 8) {
      const int cut = images.Cut(int8_t(data[size - 8]) * 8, int8_t(data[size - 7]) * 8,
                                 data[size - 6] * 4, data[size - 5] * 4, cells[0]);
      if (const platform::ImageView* view = images.Get(cut); view && !view->Empty()) {
        sink = sink + TouchView(*view);
      }
    }
    (void)sink;
  }

  const int effect = sounds->Load(asEffect, 3);
  const int music = sounds->Load(asMusic, 1);
  if (music >= 0 && !sounds->IsMusic(music)) std::abort();
  (void)effect;
  sounds->Release();
  return 0;
}
