// Fuzz target: any bytes as the headless runner's pad script, and the same bytes, one argument a
// line, as its command line. A script that parses is read back over its own frame ranges and at
// both ends of the frame counter; options that parse hold only values the runner can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "runner_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::istringstream in(text);
  std::string error;
  if (const auto script = PadScript::Parse(in, error)) {
    constexpr uint32_t kLast = std::numeric_limits<uint32_t>::max();
    for (uint32_t frame : {0u, 1u, 2u, 59u, 60u, 1000u, 65535u, kLast - 1, kLast}) {
      const int pad = script->PadAt(frame);
      if (pad < 0 || pad > 0xFFFF) std::abort();
      (void)script->EscapeAt(frame);
    }
  } else if (error.empty()) {
    std::abort();  // a refused script always says why
  }

  std::vector<std::string> args;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) args.push_back(line);
  error.clear();
  if (const auto options = ParseRunnerOptions(args, error)) {
    if (options->hz < 1 || options->hz > 1000) std::abort();
    if (options->level && (*options->level < 1 || *options->level > 30000)) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
