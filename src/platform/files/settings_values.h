// The values of zandrelle.ini's lines as text, shared by reading the file and rewriting it. Only
// the settings code of this folder includes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/settings_file.h"

namespace platform::settings_text {

// The text without the spaces, tabs and carriage returns around it.
std::string_view Trim(std::string_view text);
// The text in single quotes for a problem's message: cut to 40 characters, control characters as ?.
std::string Quote(std::string_view text);
// ASCII letters in lower case.
std::string Lower(std::string_view text);
// yes/true/on/1 and no/false/off/0, in any case.
std::optional<bool> ParseYesNo(std::string_view value);
// A whole decimal number, nothing around it.
std::optional<int> ParseInt(std::string_view text);
// WIDTHxHEIGHT within the sizes a window may take.
std::optional<WindowSize> ParseWindowSize(std::string_view value);
// Whether the text is UTF-8 without control characters, as every key name is.
bool IsKeyNameText(std::string_view text);
// The key codes of a comma-separated list of key names; the first unknown name on failure.
bool ParseKeyList(std::string_view value, const KeyLookup& lookup, std::vector<int32_t>& keys,
                  std::string& unknown);

}  // namespace platform::settings_text
