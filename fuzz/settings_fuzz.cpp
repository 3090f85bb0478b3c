// Fuzz target: any bytes as zandrelle.ini. The settings read hold only usable values (window
// sizes in range, no key bound to two actions), every problem is a short line, and rewriting the
// text with a new window size reads back with that size and the same keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/settings_file.h"

namespace {

// Names of up to three letters or digits are keys; anything else is unknown, as to SDL.
int32_t Lookup(std::string_view name) {
  if (name.empty() || name.size() > 3) return 0;
  int32_t code = 0;
  for (const char c : name) {
    const bool known = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!known) return 0;
    code = code * 64 + (c | 0x20);
  }
  return code;
}

void CheckUsable(const platform::Settings& settings) {
  std::set<int32_t> seen;
  for (const auto& keys : settings.keys) {
    for (const int32_t code : keys) {
      if (code == 0 || !seen.insert(code).second) std::abort();
    }
  }
  for (const auto& size : {settings.window, settings.smallWindow}) {
    const bool none = size.width == 0 && size.height == 0;
    if (!none &&
        (size.width < 160 || size.height < 120 || size.width > 16384 || size.height > 16384)) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> problems;
  const platform::Settings settings = platform::ParseSettings(text, Lookup, problems);
  CheckUsable(settings);
  for (const auto& problem : problems) {
    if (problem.empty() || problem.size() > 300) std::abort();
  }

  const std::string rewritten = platform::UpdateSettingsText(text, {{"window_size", "800x600"}});
  problems.clear();
  const platform::Settings again = platform::ParseSettings(rewritten, Lookup, problems);
  CheckUsable(again);
  if (again.window != platform::WindowSize{800, 600}) std::abort();
  if (again.keys != settings.keys || again.scaling != settings.scaling) std::abort();
  return 0;
}
