// The asset generator: writes every picture, sound and piece of music of DATA from code, the same
// bytes on every run, plus a contact sheet of every picture with its cut grid for review.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "audio.h"
#include "pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: assetgen OUTPUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  try {
    std::filesystem::create_directories(out);
    WriteAllPictures(out);
    WriteAllAudio(out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
