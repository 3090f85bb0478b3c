// The SQLite side of SqlConnection: one file in the board's data folder, written ahead (WAL) so
// readers never wait for the writer, with a busy timeout so threads that write take turns.
#include <sqlite3.h>

#include <string>
#include <utility>

#include "sql_connection.h"

namespace board {
namespace {

class SqliteConnection : public SqlConnection {
 public:
  explicit SqliteConnection(const std::string& path) {
    // NOMUTEX leaves out SQLite's own locking of the handle, so one connection must never be used
    // by two threads at once.
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open usually still yields a handle, which holds the message and must be closed;
      // it is null only when memory ran out, and closing null does nothing.
      const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw SqlError("cannot open " + path + ": " + reason);
    }
    // Set before the first statement, so that even the switch to WAL waits up to 10 seconds for
    // another connection's lock instead of failing at once.
    sqlite3_busy_timeout(db_, 10000);
    Query("PRAGMA journal_mode=WAL", {});
    Query("PRAGMA synchronous=NORMAL", {});
    // SQLite keeps this setting per connection, not in the file, so each new connection has to
    // turn it on.
    Query("PRAGMA foreign_keys=ON", {});
  }
  ~SqliteConnection() override { sqlite3_close(db_); }

  SqlDialect Dialect() const override { return SqlDialect::kSqlite; }

  std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK) {
      throw Failure("prepare");
    }
    // Finalizes the statement on every way out, throws included; sqlite3_close refuses to close a
    // connection that still has statements open.
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owned(statement, sqlite3_finalize);
    // SQLite would quietly treat an unbound parameter as NULL, so a missing one is refused here. A
    // $1 named twice counts once.
    if (sqlite3_bind_parameter_count(statement) > static_cast<int>(params.size())) {
      throw SqlError("a statement has more parameters than were given: " + sql);
    }
    for (size_t i = 0; i < params.size(); ++i) {
      // $N is parameter N whatever the order the statement names them in, as in PostgreSQL.
      const int at = sqlite3_bind_parameter_index(statement, ("$" + std::to_string(i + 1)).c_str());
      // A parameter the statement never names is skipped, not an error.
      if (at == 0) continue;
      const SqlValue& value = params[i];
      int rc = SQLITE_OK;
      if (std::holds_alternative<std::nullptr_t>(value)) {
        rc = sqlite3_bind_null(statement, at);
      } else if (const auto* n = std::get_if<int64_t>(&value)) {
        rc = sqlite3_bind_int64(statement, at, *n);
      } else if (const auto* text = std::get_if<std::string>(&value)) {
        // SQLITE_TRANSIENT makes SQLite take its own copy. The explicit length keeps text whole
        // even with a NUL inside it.
        rc = sqlite3_bind_text(statement, at, text->data(), static_cast<int>(text->size()),
                               SQLITE_TRANSIENT);
      } else {
        const Blob& blob = std::get<Blob>(value);
        // No bytes are still bytes: a null pointer would bind NULL.
        rc = blob.empty() ? sqlite3_bind_zeroblob(statement, at, 0)
                          : sqlite3_bind_blob(statement, at, blob.data(),
                                              static_cast<int>(blob.size()), SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) throw Failure("bind");
    }
    std::vector<SqlRow> rows;
    for (;;) {
      const int rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) throw Failure("step");
      SqlRow row;
      const int columns = sqlite3_column_count(statement);
      for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(statement, c)) {
          case SQLITE_NULL:
            row.emplace_back(nullptr);
            break;
          case SQLITE_INTEGER:
            row.emplace_back(int64_t{sqlite3_column_int64(statement, c)});
            break;
          case SQLITE_BLOB: {
            const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(statement, c));
            // For an empty blob p is null and the size 0, which makes an empty Blob.
            row.emplace_back(Blob(p, p + sqlite3_column_bytes(statement, c)));
            break;
          }
          default: {
            // Floating-point columns land here too. The text is fetched first because that call
            // does the conversion, and the byte count must measure the converted form.
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            row.emplace_back(std::string(p ? p : "", sqlite3_column_bytes(statement, c)));
          }
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // A plain BEGIN takes no lock until the first statement needs one, which suits reading; a writer
  // that started so could find, on its first write, that another had written since its read.
  void Begin(bool write) override { Query(write ? "BEGIN IMMEDIATE" : "BEGIN", {}); }
  void Commit() override { Query("COMMIT", {}); }
  void Rollback() override { Query("ROLLBACK", {}); }

 private:
  SqlError Failure(const char* step) const {
    // The low byte of an extended code is the primary one: SQLITE_BUSY_SNAPSHOT, 517, gives 517 &
    // 0xFF = 5, SQLITE_BUSY. Such errors are marked for InTransaction to run the work again.
    const int code = sqlite3_extended_errcode(db_);
    const bool busy = (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
    return SqlError(std::string("sqlite ") + step + ": " + sqlite3_errmsg(db_), busy);
  }
  // Null until opened, so the constructor can tell whether there is a handle to ask for a message.
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path) {
  return std::make_unique<SqliteConnection>(path);
}

}  // namespace board
