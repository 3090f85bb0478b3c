// The board as a web page: server-made HTML with no outside resources (its style and one small
// script inline), readable on a phone and a desktop, in the game's colours. Every name, reason and
// message is escaped.
#pragma once

#include <cstdint>
#include <string>

#include "board_store.h"

namespace board {

std::string EscapeHtml(const std::string& text);
// The script's SHA-256 in the form a Content-Security-Policy names it ('sha256-...').
std::string PageScriptHash();
// `/`: the board's page `page` of `perPage` entries, and the upload form.
std::string BoardHtml(const BoardPage& board, int64_t page, int64_t perPage);
// `/submissions/<id>`: one submission's state; looks again every two seconds until it is decided.
std::string SubmissionHtml(const SubmissionView& submission);
// A page that says what went wrong with a form's upload.
std::string ErrorHtml(int status, const std::string& message);
// An ISO 8601 date in UTC from seconds since 1970.
std::string IsoDate(int64_t seconds);

}  // namespace board
