// The PostgreSQL side of SqlConnection, on libpq: parameters go as text (bytes as binary), rows
// come back in binary so whole numbers and bytes need no parsing of text forms.
#include <arpa/inet.h>
#include <libpq-fe.h>

#include <cstring>
#include <string>

#include "sql_connection.h"

namespace board {
namespace {

// Type numbers of the columns the board reads (pg_type).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23;

int64_t BigEndian(const char* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  // Narrow negative numbers need their upper bits filled: the two bytes FF FE make 0xFFFE, bit 15
  // is set, and filling bits 16 to 63 gives -2. Eight bytes carry their own sign, and shifting by
  // 64 would be undefined, hence the width test first.
  if (bytes < 8 && (v >> (8 * bytes - 1)) != 0) v |= ~uint64_t{0} << (8 * bytes);  // sign
  return static_cast<int64_t>(v);
}

class PostgresConnection : public SqlConnection {
 public:
  explicit PostgresConnection(const std::string& conninfo) : db_(PQconnectdb(conninfo.c_str())) {
    if (PQstatus(db_) != CONNECTION_OK) {
      // The message belongs to the connection, so it is copied before PQfinish; the destructor
      // does not run when a constructor throws, so the handle is released here.
      const std::string reason = PQerrorMessage(db_);
      PQfinish(db_);
      throw SqlError("cannot connect to PostgreSQL: " + reason);
    }
  }
  ~PostgresConnection() override { PQfinish(db_); }

  SqlDialect Dialect() const override { return SqlDialect::kPostgres; }

  std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params) override {
    // Sized in full before the loop: values keeps pointers into these strings, and growing the
    // vector could move them.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size());
    // Both start at zero. Format 0 means text, for which libpq ignores the length and reads up to
    // the terminating NUL; only bytes set format 1 and a length.
    std::vector<int> lengths(params.size()), formats(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
      const SqlValue& value = params[i];
      if (std::holds_alternative<std::nullptr_t>(value)) {
        values[i] = nullptr;
      } else if (const auto* n = std::get_if<int64_t>(&value)) {
        texts[i] = std::to_string(*n);
        values[i] = texts[i].c_str();
      } else if (const auto* text = std::get_if<std::string>(&value)) {
        values[i] = text->c_str();
      } else {
        const Blob& blob = std::get<Blob>(value);
        values[i] = reinterpret_cast<const char*>(blob.data());
        lengths[i] = static_cast<int>(blob.size());
        formats[i] = 1;
      }
    }
    // With no parameter types given, the server infers them from the statement; the last 1 asks
    // for binary columns, which the switch below relies on.
    PGresult* result = PQexecParams(db_, sql.c_str(), static_cast<int>(params.size()), nullptr,
                                    values.data(), lengths.data(), formats.data(), 1);
    std::unique_ptr<PGresult, decltype(&PQclear)> owned(result, PQclear);
    // libpq reports a null result as a fatal error, so that case also ends in the throw, with no
    // SQLSTATE and therefore no retry.
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
      const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
      // 40001 serialization failure, 40P01 deadlock: the transaction may simply be tried again.
      const bool retry =
          state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0);
      throw SqlError(std::string("PostgreSQL: ") + PQresultErrorMessage(result), retry);
    }
    std::vector<SqlRow> rows;
    const int columns = PQnfields(result);
    for (int r = 0; r < PQntuples(result); ++r) {
      SqlRow row;
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(result, r, c)) {
          row.emplace_back(nullptr);
          continue;
        }
        const char* p = PQgetvalue(result, r, c);
        const int size = PQgetlength(result, r, c);
        switch (PQftype(result, c)) {
          case kInt8:
          case kInt4:
          case kInt2:
            row.emplace_back(BigEndian(p, size));
            break;
          case kBool:
            // Booleans become 0 or 1, so callers read them with AsInt as they would SQLite's.
            row.emplace_back(int64_t{p[0] != 0});
            break;
          case kBytea:
            row.emplace_back(Blob(p, p + size));
            break;
          default:
            // Text in binary form is just its characters. Another type, numeric for instance,
            // would arrive here as its raw binary form, so a statement must cast such a column to
            // a type handled above.
            row.emplace_back(std::string(p, size));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // The write flag has no use here: PostgreSQL locks rows as they are written, not the whole
  // database.
  void Begin(bool) override { Query("BEGIN", {}); }
  void Commit() override { Query("COMMIT", {}); }
  void Rollback() override { Query("ROLLBACK", {}); }

 private:
  PGconn* db_;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenPostgres(const std::string& conninfo) {
  return std::make_unique<PostgresConnection>(conninfo);
}

}  // namespace board
