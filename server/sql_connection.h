// The board's one door to its database: a connection that runs parameterised statements and hands
// back rows, with SQLite and PostgreSQL behind it. Statements are written once for both: parameters
// are $1, $2 ... (SQLite binds them by their first appearance, as PostgreSQL numbers them), times
// are seconds since 1970 passed in by the caller, never the database's own clock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace board {

using Blob = std::vector<uint8_t>;
// A parameter or a column: NULL, a whole number, text or bytes.
using SqlValue = std::variant<std::nullptr_t, int64_t, std::string, Blob>;
using SqlRow = std::vector<SqlValue>;

// A failed statement, connection or transaction; `retry` when trying again may succeed (SQLite
// busy, PostgreSQL serialization or deadlock).
class SqlError : public std::runtime_error {
 public:
  SqlError(const std::string& what, bool retry = false) : std::runtime_error(what), retry(retry) {}
  bool retry;
};

enum class SqlDialect { kSqlite, kPostgres };

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual SqlDialect Dialect() const = 0;
  // Runs one statement; its rows (none for a statement that returns none).
  virtual std::vector<SqlRow> Query(const std::string& sql,
                                    const std::vector<SqlValue>& params) = 0;
  // A transaction; `write` takes SQLite's write lock at once, so two writers never deadlock.
  virtual void Begin(bool write) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
};

// Opens a connection: an SQLite file path, or a PostgreSQL connection string
// ("postgresql://..." or "host=... dbname=...").
std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path);
std::unique_ptr<SqlConnection> OpenPostgres(const std::string& conninfo);
bool IsPostgresUrl(const std::string& database);

// Column helpers: a whole number (0 for NULL), text ("" for NULL), bytes.
int64_t AsInt(const SqlValue& value);
std::string AsText(const SqlValue& value);
std::optional<int64_t> AsOptionalInt(const SqlValue& value);
const Blob& AsBlob(const SqlValue& value);

// Runs `work` in a write transaction, again (up to a few times) when the database says to retry.
template <typename Work>
auto InTransaction(SqlConnection& db, bool write, Work&& work) {
  for (int attempt = 1;; ++attempt) {
    db.Begin(write);
    try {
      if constexpr (std::is_void_v<decltype(work())>) {
        work();
        db.Commit();
        return;
      } else {
        auto result = work();
        db.Commit();
        return result;
      }
    } catch (const SqlError& error) {
      try {
        db.Rollback();
      } catch (const SqlError&) {
      }
      if (!error.retry || attempt >= 5) throw;
    }
  }
}

}  // namespace board
