// Runs the headless runner as a child process and collects its output.
#include "support/runner.h"

#include <sys/wait.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::filesystem::path BuiltDataDir() {
  return std::filesystem::path(ZANDRELLE_BINARY_DIR) / "DATA";
}

namespace {
// Wraps text in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and reopens it, so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
}  // namespace

RunnerResult RunHeadless(const std::filesystem::path& workDir, const std::vector<std::string>& args,
                         bool linkData) {
  std::filesystem::create_directories(workDir);
  if (linkData) {
    // A link left by an earlier run may point at another build's DATA, or at none any more.
    const auto link = workDir / "DATA";
    // exists() follows links and reports a dangling one as absent, yet its name would still block
    // the new link. A real DATA folder is no symlink, so one prepared by a test stays in place.
    if (std::filesystem::is_symlink(link)) std::filesystem::remove(link);
    if (!std::filesystem::exists(link)) {
      std::filesystem::create_directory_symlink(BuiltDataDir(), link);
    }
  }
  const auto errPath = workDir / "stderr.txt";
  std::string command = "cd " + Quote(workDir.string()) + " && " + Quote(ZANDRELLE_HEADLESS);
  for (const auto& arg : args) command += " " + Quote(arg);
  // Standard error goes to a file, leaving a single pipe to drain; the child cannot block on a
  // second one that nobody reads.
  command += " 2>" + Quote(errPath.string());
  RunnerResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  // Without a pipe the result keeps status -1 and no lines.
  if (pipe == nullptr) return result;
  std::string out;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
  std::ifstream err(errPath);
  result.errors.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return result;
}

long long StateField(const std::string& line, const std::string& name) {
  // The quotes and colon make the match exact: "scene" does not find a longer name that begins
  // with it. From "frame":305, strtoll reads 305 and stops at the comma.
  const std::string key = "\"" + name + "\":";
  const auto at = line.find(key);
  if (at == std::string::npos) return -999999;
  return std::strtoll(line.c_str() + at + key.size(), nullptr, 10);
}
