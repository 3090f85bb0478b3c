// Placeholder until the picture generator lands.
#include "pictures.h"

void WriteAllPictures(const std::filesystem::path&) {}
