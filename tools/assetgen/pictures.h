// Every picture of DATA: sprites, sheets, text pictures and backgrounds, plus the contact sheet.
#pragma once

#include <filesystem>

void WriteAllPictures(const std::filesystem::path& dataDir);
