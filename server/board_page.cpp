/*
 * Builds whole HTML pages by joining strings: a shared head with the style, the page's own body,
 * and a shared foot with the script. Text that comes from players or the store goes through
 * EscapeHtml on its way in, while numbers and dates are formatted here. The script's hash is taken
 * from the same constant the foot embeds, so a policy that names the hash keeps matching when the
 * script is edited. Nothing here keeps state between calls.
 */
#include "board_page.h"

#include <openssl/evp.h>

#include <ctime>
#include <string>

namespace board {
namespace {

// The game's colours: the deep blue of its backgrounds, the ship's cyan, the ranking's gold.
constexpr const char* kStyle = R"(
:root{color-scheme:dark}
body{margin:0;background:#060b1e;color:#dfe8ff;font:16px/1.4 system-ui,sans-serif}
main{max-width:46rem;margin:0 auto;padding:1rem}
h1{margin:.2rem 0 1rem;font-size:1.8rem;letter-spacing:.08em;color:#7fe7ff;text-shadow:0 0 8px #1b7fff}
h2{font-size:1.1rem;color:#ffd25a;margin:1.5rem 0 .5rem}
table{width:100%;border-collapse:collapse;background:#0c1433}
th,td{padding:.35rem .5rem;text-align:left;border-bottom:1px solid #1d2a5c}
th{color:#8fa6e6;font-weight:600;font-size:.85rem;text-transform:uppercase}
td.n{text-align:right;font-variant-numeric:tabular-nums}
tr.top td{color:#ffd25a}
a{color:#7fe7ff}
.nav{display:flex;justify-content:space-between;margin:.6rem 0}
form{display:grid;gap:.5rem;background:#0c1433;padding:1rem;border:1px solid #1d2a5c}
input,button{font:inherit;padding:.4rem;background:#060b1e;color:#dfe8ff;border:1px solid #3050a0}
button{background:#1b4fd0;border-color:#7fe7ff;cursor:pointer}
.state{font-size:1.4rem;color:#ffd25a}.refused{color:#ff7070}.verified{color:#7fffa0}
small{color:#8fa6e6}
@media (max-width:34rem){.hide-narrow{display:none}main{padding:.5rem}}
)";

// Keeps the player's key in the browser (made once at random, as the game makes its own).
constexpr const char* kScript =
    "(function(){var k=document.getElementById('key');if(!k)return;"
    "var s=localStorage.getItem('zandrelleKey');"
    "if(!/^[0-9a-f]{64}$/.test(s||'')){var b=new Uint8Array(32);crypto.getRandomValues(b);"
    "s=Array.from(b,function(x){return(x<16?'0':'')+x.toString(16)}).join('');"
    "localStorage.setItem('zandrelleKey',s)}if(!k.value)k.value=s;})();";

// `title` is passed plain and escaped here; `extra` goes in as it is, so it must be finished
// markup and never a player's text.
std::string Head(const std::string& title, const std::string& extra = "") {
  return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">" +
         extra + "<title>" + EscapeHtml(title) + "</title><style>" + kStyle +
         "</style></head><body><main>";
}

// The script comes after the body's content so that the key field already exists when it runs; on
// pages without that field it returns at once. Nothing may be added between the script tags, not
// even a space, or the hash no longer matches.
std::string Foot() { return std::string("</main><script>") + kScript + "</script></body></html>"; }

std::string Number(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left are a multiple of three: in 1234567 that is
    // at i = 1 (six left) and i = 4 (three left), giving 1,234,567. The test for i > 0 keeps 123
    // from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

}  // namespace

// Both kinds of quotes are replaced, so the result fits inside attribute values as well as between
// tags. Apply it exactly once: a second pass would turn `&lt;` into `&amp;lt;`. Other bytes pass
// unchanged, which keeps UTF-8 names whole.
std::string EscapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string PageScriptHash() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(kScript, std::char_traits<char>::length(kScript), digest, &size, EVP_sha256(),
             nullptr);
  // Base64 writes four characters for every three bytes begun: 32 bytes give 4 * 11 = 44. The
  // extra one is room for the NUL that EVP_EncodeBlock appends, which is cut off again below.
  std::string base64(4 * ((size + 2) / 3) + 1, '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), digest, static_cast<int>(size));
  base64.resize(base64.size() - 1);
  return "'sha256-" + base64 + "'";
}

// Second 0 gives 1970-01-01T00:00:00Z. The board's table relies on the first ten characters being
// the day.
std::string IsoDate(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// `page` counts from 1, and `perPage` must be the value the entries were fetched with, since the
// link to the next page is worked out from it.
std::string BoardHtml(const BoardPage& board, int64_t page, int64_t perPage) {
  std::string html = Head("Zandrelle score board");
  html +=
      "<h1>ZANDRELLE</h1><p><small>Every score here was replayed by the game itself: "
      "the board takes no one's word for it. " +
      Number(board.total) + (board.total == 1 ? " player.</small></p>" : " players.</small></p>");
  html +=
      "<table><thead><tr><th class=\"n\">#</th><th>Name</th><th class=\"n\">Score</th>"
      "<th class=\"n\">Level</th><th class=\"hide-narrow\">Date</th><th>Replay</th></tr>"
      "</thead><tbody>";
  if (board.entries.empty()) {
    html += "<tr><td colspan=\"6\">No verified scores yet: be the first.</td></tr>";
  }
  for (const auto& e : board.entries) {
    html += e.place <= 3 ? "<tr class=\"top\">" : "<tr>";
    html += "<td class=\"n\">" + std::to_string(e.place) + "</td><td>" + EscapeHtml(e.name) +
            "</td><td class=\"n\">" + Number(e.score) + "</td><td class=\"n\">" +
            std::to_string(e.level) + "</td><td class=\"hide-narrow\">" +
            IsoDate(e.date).substr(0, 10) + "</td><td><a href=\"/api/v1/replays/" +
            EscapeHtml(e.id) + ".zrp\" download>.zrp</a></td></tr>";
  }
  html += "</tbody></table><div class=\"nav\">";
  // The empty span holds the left place in the row, so the other link stays on the right on the
  // first page.
  html += page > 1 ? "<a href=\"/?page=" + std::to_string(page - 1) + "\">&larr; higher</a>"
                   : "<span></span>";
  // With 120 players and 50 a page, page 2 ends at 100 and gets the link, while page 3 would end
  // at 150 and gets none. A last page that is exactly full gets none either.
  if (page * perPage < board.total) {
    html += "<a href=\"/?page=" + std::to_string(page + 1) + "\">lower &rarr;</a>";
  }
  html += "</div>";
  // The script finds the key field by its id `key`; renaming it would leave the field unfilled.
  html +=
      "<h2>Send a replay</h2>"
      "<form method=\"post\" action=\"/submit\" enctype=\"multipart/form-data\">"
      "<label>Replay (.zrp from the game's replays folder) "
      "<input type=\"file\" name=\"replay\" id=\"replay\" accept=\".zrp\" required></label>"
      "<label>Name (1 to 8 characters of the name entry) "
      "<input name=\"name\" id=\"name\" maxlength=\"8\" required></label>"
      "<label>Your key (keeps your name yours; kept in this browser) "
      "<input name=\"key\" id=\"key\" pattern=\"[0-9a-fA-F]{64}\" required "
      "autocomplete=\"off\"></label>"
      "<button type=\"submit\" id=\"send\">Send</button></form>";
  return html + Foot();
}

std::string SubmissionHtml(const SubmissionView& s) {
  // Any other state counts as undecided and makes the page reload itself, so a new final state has
  // to be added here.
  const bool decided = s.state == "verified" || s.state == "refused";
  std::string html =
      Head("Submission " + s.id, decided ? "" : "<meta http-equiv=\"refresh\" content=\"2\">");
  html += "<h1>ZANDRELLE</h1><p>Submission <code>" + EscapeHtml(s.id) + "</code></p>";
  // The state doubles as a CSS class, which is how `verified` and `refused` get their own colours.
  html += "<p class=\"state " + EscapeHtml(s.state) + "\" id=\"state\">" + EscapeHtml(s.state);
  if (!s.reason.empty()) html += ": " + EscapeHtml(s.reason);
  html += "</p>";
  if (!s.message.empty()) html += "<p id=\"message\">" + EscapeHtml(s.message) + "</p>";
  if (s.state == "verified" && s.score) {
    html += "<p>Score " + Number(*s.score) + ", level " + std::to_string(s.level.value_or(0));
    // A verified submission has no place when its name's entry on the board belongs to another
    // submission.
    if (s.place) html += ", place " + std::to_string(*s.place);
    html += ".</p>";
  }
  if (!decided) html += "<p><small>This page looks again every two seconds.</small></p>";
  html += "<p><a href=\"/\">The board</a></p>";
  return html + Foot();
}

std::string ErrorHtml(int status, const std::string& message) {
  return Head("Not sent") + "<h1>ZANDRELLE</h1><p class=\"state refused\">Not sent (" +
         std::to_string(status) + ")</p><p id=\"message\">" + EscapeHtml(message) +
         "</p><p><a href=\"/\">Back to the board</a></p>" + Foot();
}

}  // namespace board
