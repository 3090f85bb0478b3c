// A temporary working folder for a test.
#include "support/temp_dir.h"

#include <unistd.h>

TempDir::TempDir(const std::string& name)
    : path_(std::filesystem::temp_directory_path() /
            ("zandrelle-" + name + "-" + std::to_string(::getpid()))),
      previous_(std::filesystem::current_path()) {
  // Clears anything left by an earlier process that had the same id and name.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Leaves the folder before removing it; the error_code overloads report failures without
  // throwing from the destructor.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}
