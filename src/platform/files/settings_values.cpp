// The values of zandrelle.ini's lines as text: trimming, quoting a value in a problem, and the
// numbers, yes/no words, window sizes and key-name lists that settings take.
#include "platform/files/settings_values.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace platform::settings_text {
namespace {

// Window sizes the file may give, in points.
constexpr int kMinWindowWidth = 160;
constexpr int kMinWindowHeight = 120;
constexpr int kMaxWindowSide = 16384;

// Problems quoted from the file are cut to this many characters.
constexpr size_t kQuoteLimit = 40;

}  // namespace

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::string Quote(std::string_view text) {
  std::string quoted(text.substr(0, kQuoteLimit));
  for (char& c : quoted) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  if (text.size() > kQuoteLimit) quoted += "...";
  return "'" + quoted + "'";
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::optional<bool> ParseYesNo(std::string_view value) {
  const std::string word = Lower(value);
  if (word == "yes" || word == "true" || word == "on" || word == "1") return true;
  if (word == "no" || word == "false" || word == "off" || word == "0") return false;
  return std::nullopt;
}

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<WindowSize> ParseWindowSize(std::string_view value) {
  const auto x = value.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = ParseInt(Trim(value.substr(0, x)));
  const auto height = ParseInt(Trim(value.substr(x + 1)));
  if (!width || !height || *width < kMinWindowWidth || *height < kMinWindowHeight ||
      *width > kMaxWindowSide || *height > kMaxWindowSide) {
    return std::nullopt;
  }
  return WindowSize{*width, *height};
}

// Whether the text is UTF-8 as the standard has it (no overlong form, no surrogate, nothing past
// U+10FFFF) and holds no control character: a key name never does, and one that is not would reach
// the key-name lookup cut at a NUL or read as the first of its bytes.
bool IsKeyNameText(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) return false;
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t code = 0;
    if (byte >= 0xC2 && byte <= 0xDF) {
      length = 2, code = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      length = 3, code = byte & 0x0F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      length = 4, code = byte & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    const uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
        (code >= 0x80 && code < 0xA0)) {
      return false;
    }
    i += length;
  }
  return true;
}

// The key codes of a comma-separated list of key names; the first unknown name on failure.
// "Comma" names the comma key, which cannot be written in the list itself.
bool ParseKeyList(std::string_view value, const KeyLookup& lookup, std::vector<int32_t>& keys,
                  std::string& unknown) {
  keys.clear();
  while (true) {
    const auto comma = value.find(',');
    const std::string_view name = Trim(value.substr(0, comma));
    const int32_t code = Lower(name) == "comma"                 ? ','
                         : name.empty() || !IsKeyNameText(name) ? 0
                                                                : lookup(name);
    if (code == 0) {
      unknown = std::string(name);
      return false;
    }
    if (std::find(keys.begin(), keys.end(), code) == keys.end()) keys.push_back(code);
    if (comma == std::string_view::npos) return true;
    value.remove_prefix(comma + 1);
  }
}

}  // namespace platform::settings_text
