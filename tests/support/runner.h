// Runs the headless runner as a child process in a folder that holds DATA, and collects its output.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct RunnerResult {
  int status = -1;                 // exit status
  std::vector<std::string> lines;  // standard output, line by line
  std::string errors;              // standard error
};

// The generated DATA folder of this build.
std::filesystem::path BuiltDataDir();
// Runs zandrelle-headless with the arguments in `workDir` (DATA is linked into it if absent).
RunnerResult RunHeadless(const std::filesystem::path& workDir, const std::vector<std::string>& args,
                         bool linkData = true);
// The integer value of a field of a state line ("frame", "scene", ...), or -999999 if absent.
long long StateField(const std::string& line, const std::string& name);
