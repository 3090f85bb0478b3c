// What both databases share: telling a PostgreSQL connection string from a file, reading columns.
#include "sql_connection.h"

namespace board {

bool IsPostgresUrl(const std::string& database) {
  // A string such as "host=db dbname=board" has no prefix, so an '=' anywhere decides; a file path
  // must not contain one.
  return database.starts_with("postgresql://") || database.starts_with("postgres://") ||
         database.find('=') != std::string::npos;
}

int64_t AsInt(const SqlValue& value) {
  if (const auto* n = std::get_if<int64_t>(&value)) return *n;
  // Text that does not start with a number makes stoll throw; NULL and bytes give 0.
  if (const auto* text = std::get_if<std::string>(&value)) return std::stoll(*text);
  return 0;
}

std::optional<int64_t> AsOptionalInt(const SqlValue& value) {
  if (std::holds_alternative<std::nullptr_t>(value)) return std::nullopt;
  return AsInt(value);
}

std::string AsText(const SqlValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* n = std::get_if<int64_t>(&value)) return std::to_string(*n);
  return "";
}

// The reference points into value, so it lasts only as long as the row does.
const Blob& AsBlob(const SqlValue& value) {
  static const Blob kNone;
  if (const auto* blob = std::get_if<Blob>(&value)) return *blob;
  return kNone;
}

}  // namespace board
