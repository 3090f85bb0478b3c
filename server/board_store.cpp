/*
 * Keeps the queue of submissions, the owners of names and the ranking in one SQL database, with
 * the same statements for SQLite and PostgreSQL apart from a few dialect differences. A submission
 * is queued, claimed for a limited time, then finished as verified or refused, or handed back to
 * the queue. A verified one may also claim its name and replace that name's single row on the
 * board. Public methods borrow a connection from a bounded pool and return it on leaving, and work
 * of several statements runs in one transaction.
 */
#include "board_store.h"

#include <utility>

#include "digest.h"

namespace board {
namespace {

// Written to `meta` at each start. A database that carries a higher number is refused by Migrate.
constexpr int64_t kSchemaVersion = 1;

// Each statement does nothing when its table or index exists, so the whole list runs at every
// start. `seq` grows with each insert and serves both as the queue's order and as the tie-break
// between equal scores. The partial index covers waiting rows alone, so finished submissions
// piling up do not slow down claiming and counting.
std::vector<std::string> Schema(SqlDialect dialect) {
  const bool pg = dialect == SqlDialect::kPostgres;
  const std::string seq = pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
  const std::string bytes = pg ? "BYTEA" : "BLOB";
  return {
      "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS submissions ("
      " seq " +
          seq +
          ","
          " id TEXT NOT NULL UNIQUE,"
          " digest TEXT NOT NULL,"
          " name TEXT NOT NULL,"
          " key_hash TEXT NOT NULL,"
          " replay " +
          bytes +
          " NOT NULL,"
          " submitted_at BIGINT NOT NULL,"
          " state TEXT NOT NULL,"
          " reason TEXT, message TEXT,"
          " score BIGINT, level BIGINT, frames BIGINT,"
          " claimed_by TEXT, lease_until BIGINT,"
          " attempts BIGINT NOT NULL DEFAULT 0,"
          " finished_at BIGINT)",
      "CREATE INDEX IF NOT EXISTS submissions_digest ON submissions (digest, seq)",
      "CREATE INDEX IF NOT EXISTS submissions_waiting ON submissions (seq)"
      " WHERE state IN ('queued', 'verifying')",
      "CREATE TABLE IF NOT EXISTS names (name TEXT PRIMARY KEY, key_hash TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS board ("
      " name TEXT PRIMARY KEY,"
      " submission_seq BIGINT NOT NULL,"
      " id TEXT NOT NULL,"
      " score BIGINT NOT NULL, level BIGINT NOT NULL, frames BIGINT NOT NULL,"
      " date BIGINT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS board_order ON board (score DESC, submission_seq)",
      "CREATE UNIQUE INDEX IF NOT EXISTS board_id ON board (id)",
  };
}

}  // namespace

// A connection lent from the pool, given back when it goes out of scope.
class BoardStore::Borrowed {
 public:
  Borrowed(BoardStore& store, std::unique_ptr<SqlConnection> db)
      : store_(&store), db_(std::move(db)) {}
  // Moving empties the source's pointer, so its destructor gives nothing back and the connection
  // returns to the pool once.
  Borrowed(Borrowed&& other) noexcept = default;
  // Runs on exceptions too, so a failed query does not cost the pool a connection. The store must
  // outlive every Borrowed, as its mutex and list are used here.
  ~Borrowed() {
    if (!db_) return;
    std::lock_guard lock(store_->mutex_);
    store_->idle_.push_back(std::move(db_));
    store_->returned_.notify_one();
  }
  SqlConnection* operator->() { return db_.get(); }
  SqlConnection& operator*() { return *db_; }

 private:
  BoardStore* store_;
  std::unique_ptr<SqlConnection> db_;
};

// The limit is at least 1, because with 0 the first Borrow would wait for ever. Migrate opens the
// first connection, so a database that cannot be opened or is too new makes the constructor throw.
BoardStore::BoardStore(const std::string& database, int connections)
    : database_(database),
      dialect_(IsPostgresUrl(database) ? SqlDialect::kPostgres : SqlDialect::kSqlite),
      limit_(connections < 1 ? 1 : connections) {
  Migrate();
}

BoardStore::~BoardStore() = default;

std::unique_ptr<SqlConnection> BoardStore::Open() const {
  return dialect_ == SqlDialect::kPostgres ? OpenPostgres(database_) : OpenSqlite(database_);
}

// Prefers an idle connection, opens a new one while below the limit, and otherwise waits for one
// to come back. A thread that holds a connection must not borrow another: with a limit of 1 it
// would wait for itself.
BoardStore::Borrowed BoardStore::Borrow() {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [&] { return !idle_.empty() || open_ < limit_; });
  if (!idle_.empty()) {
    auto db = std::move(idle_.back());
    idle_.pop_back();
    return Borrowed(*this, std::move(db));
  }
  // The slot is counted before the lock is let go, so others cannot pass the limit in the
  // meantime. Opening may be slow, and outside the lock it does not hold up threads that return or
  // take idle connections.
  ++open_;
  lock.unlock();
  try {
    return Borrowed(*this, Open());
  } catch (...) {
    // A failed opening frees its slot and wakes a waiter, which may then try to open one itself.
    lock.lock();
    --open_;
    returned_.notify_one();
    throw;
  }
}

void BoardStore::Migrate() {
  auto db = Borrow();
  InTransaction(*db, true, [&] {
    // Two processes starting at once on one PostgreSQL: the second waits for the first's schema.
    if (dialect_ == SqlDialect::kPostgres) db->Query("SELECT pg_advisory_xact_lock(7250001)", {});
    for (const auto& statement : Schema(dialect_)) db->Query(statement, {});
    const auto version = db->Query("SELECT value FROM meta WHERE key = 'schema'", {});
    // A new database has no version row yet and passes. The check stands before the write below,
    // which would otherwise lower a newer version to this one.
    if (!version.empty() && std::stoll(AsText(version[0][0])) > kSchemaVersion) {
      throw SqlError("the database's schema " + AsText(version[0][0]) +
                     " is newer than this board's (" + std::to_string(kSchemaVersion) + ")");
    }
    // Later schemas add their steps here, each from the version before.
    db->Query(
        "INSERT INTO meta (key, value) VALUES ('schema', $1) ON CONFLICT (key) DO UPDATE "
        "SET value = excluded.value",
        {std::to_string(kSchemaVersion)});
    db->Query("INSERT INTO meta (key, value) VALUES ('key_salt', $1) ON CONFLICT (key) DO NOTHING",
              {RandomHex(32)});
    // Read back instead of using the value just made: when a salt was already stored, the insert
    // changed nothing and the old one holds.
    keySalt_ = AsText(db->Query("SELECT value FROM meta WHERE key = 'key_salt'", {})[0][0]);
  });
}

// Returns the new submission's id, or nothing when the queue is full.
std::optional<std::string> BoardStore::Enqueue(const NewSubmission& s, int64_t queueCap) {
  auto db = Borrow();
  const std::string id = RandomHex(8);
  const bool queued = InTransaction(*db, true, [&] {
    // Replays being verified count as well as queued ones. With a cap of 1000, the submission that
    // finds 999 waiting gets in and the one that finds 1000 does not.
    if (Waiting(*db) >= queueCap) return false;
    db->Query(
        "INSERT INTO submissions (id, digest, name, key_hash, replay, submitted_at, state)"
        " VALUES ($1, $2, $3, $4, $5, $6, 'queued')",
        {id, s.digest, s.name, s.keyHash, s.replay, s.now});
    return true;
  });
  if (!queued) return std::nullopt;
  return id;
}

// Works on the caller's connection, so Enqueue can count inside its own transaction without
// borrowing a second one.
int64_t BoardStore::Waiting(SqlConnection& db) {
  return AsInt(db.Query("SELECT count(*) FROM submissions WHERE state IN ('queued', 'verifying')",
                        {})[0][0]);
}

int64_t BoardStore::Waiting() {
  auto db = Borrow();
  return Waiting(*db);
}

// Takes the oldest job that is queued or whose lease has run out, and marks it with `claim`.
// Finish and Requeue recognise the holder by that text alone, so two holders must not share one.
std::optional<Job> BoardStore::Claim(const std::string& claim, int64_t now, int64_t leaseSeconds) {
  auto db = Borrow();
  // On PostgreSQL a process passes over a row that another is just claiming and takes the next,
  // instead of waiting for it.
  const std::string lock = dialect_ == SqlDialect::kPostgres ? " FOR UPDATE SKIP LOCKED" : "";
  return InTransaction(*db, true, [&]() -> std::optional<Job> {
    // A job claimed at second 1000 with a lease of 310 has lease_until 1310 and can be claimed
    // again from second 1311. Each claim raises `attempts`, so a replay that keeps bringing down
    // its process can be told by its count.
    const auto rows = db->Query(
        "UPDATE submissions SET state = 'verifying', claimed_by = $1, lease_until = $2,"
        " attempts = attempts + 1"
        " WHERE seq = (SELECT seq FROM submissions WHERE state IN ('queued', 'verifying')"
        "  AND (state = 'queued' OR lease_until < $3) ORDER BY seq LIMIT 1" +
            lock +
            ")"
            " RETURNING seq, id, name, key_hash, replay, attempts, digest",
        {claim, now + leaseSeconds, now});
    if (rows.empty()) return std::nullopt;
    const SqlRow& row = rows[0];
    Job job;
    job.seq = AsInt(row[0]);
    job.id = AsText(row[1]);
    job.name = AsText(row[2]);
    job.keyHash = AsText(row[3]);
    job.replay = AsBlob(row[4]);
    job.attempts = AsInt(row[5]);
    job.claim = claim;
    // Only earlier rows count, whatever their state, so the first of two equal replays is not a
    // duplicate, and a job claimed a second time does not match itself.
    job.duplicate = !db->Query("SELECT 1 FROM submissions WHERE digest = $1 AND seq < $2 LIMIT 1",
                               {AsText(row[6]), job.seq})
                         .empty();
    return job;
  });
}

// Returns false and writes nothing when the job is no longer held under this claim. Otherwise the
// verdict, the name's owner and the board change in one transaction.
bool BoardStore::Finish(const Job& job, const Outcome& given, int64_t now) {
  auto db = Borrow();
  const std::string lock = dialect_ == SqlDialect::kPostgres ? " FOR UPDATE" : "";
  return InTransaction(*db, true, [&] {
    // Another process may hold it now (this one outlived its lease): then its verdict counts.
    if (db->Query("SELECT 1 FROM submissions WHERE seq = $1 AND claimed_by = $2 AND"
                  " state = 'verifying'" +
                      lock,
                  {job.seq, job.claim})
            .empty()) {
      return false;
    }
    Outcome outcome = given;
    if (outcome.verified) {
      // The name is the first verified key's; a later key under it is refused.
      db->Query("INSERT INTO names (name, key_hash) VALUES ($1, $2) ON CONFLICT (name) DO NOTHING",
                {job.name, job.keyHash});
      // After the insert the row holds either this key or an earlier one. If key A was verified
      // under a name first, a verified replay with key B under it ends as refused with
      // `name_taken`.
      const auto owner = db->Query("SELECT key_hash FROM names WHERE name = $1", {job.name});
      if (owner.empty() || AsText(owner[0][0]) != job.keyHash) {
        outcome.verified = false;
        outcome.reason = "name_taken";
        outcome.message = "the name is taken: another player's key got a verified score under it";
      }
    }
    // A verified row stores its numbers even when they are 0, while a refused one stores NULL in
    // place of 0. Clearing the claim makes a second Finish for the same job return false.
    db->Query(
        "UPDATE submissions SET state = $1, reason = $2, message = $3, score = $4, level = $5,"
        " frames = $6, finished_at = $7, claimed_by = NULL, lease_until = NULL"
        " WHERE seq = $8",
        {std::string(outcome.verified ? "verified" : "refused"),
         outcome.verified ? SqlValue(nullptr) : SqlValue(outcome.reason), outcome.message,
         outcome.verified || outcome.score ? SqlValue(outcome.score) : SqlValue(nullptr),
         outcome.verified || outcome.level ? SqlValue(outcome.level) : SqlValue(nullptr),
         outcome.verified || outcome.frames ? SqlValue(outcome.frames) : SqlValue(nullptr), now,
         job.seq});
    if (outcome.verified) {
      // The board keeps one row for each name, its best. On equal scores the earlier submission
      // wins, even if it finishes later: with 500 points from seq 12 on the board, seq 9 with 500
      // replaces it and seq 15 does not.
      db->Query(
          "INSERT INTO board (name, submission_seq, id, score, level, frames, date)"
          " VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (name) DO UPDATE SET"
          " submission_seq = excluded.submission_seq, id = excluded.id,"
          " score = excluded.score, level = excluded.level, frames = excluded.frames,"
          " date = excluded.date"
          " WHERE excluded.score > board.score OR (excluded.score = board.score AND"
          " excluded.submission_seq < board.submission_seq)",
          {job.name, job.seq, job.id, outcome.score, outcome.level, outcome.frames, now});
    }
    return true;
  });
}

// Undoes a claim, including its attempt, so being interrupted does not count against the replay.
// The row keeps its `seq` and with it its old place in the queue. If another holder has claimed it
// since, nothing changes.
void BoardStore::Requeue(const Job& job) {
  auto db = Borrow();
  db->Query(
      "UPDATE submissions SET state = 'queued', claimed_by = NULL, lease_until = NULL,"
      " attempts = attempts - 1 WHERE seq = $1 AND claimed_by = $2 AND state = 'verifying'",
      {job.seq, job.claim});
}

// Ignores claims and leases, so it may run only while nobody is verifying from this database.
// Unlike Requeue it leaves `attempts` raised. RETURNING yields one row for each job put back,
// which gives the count.
int64_t BoardStore::RequeueAll() {
  auto db = Borrow();
  return static_cast<int64_t>(
      db->Query("UPDATE submissions SET state = 'queued', claimed_by = NULL, lease_until = NULL"
                " WHERE state = 'verifying' RETURNING seq",
                {})
          .size());
}

std::optional<SubmissionView> BoardStore::Find(const std::string& id) {
  auto db = Borrow();
  return InTransaction(*db, false, [&]() -> std::optional<SubmissionView> {
    const auto rows = db->Query(
        "SELECT id, state, reason, message, score, level, frames FROM submissions WHERE id = $1",
        {id});
    if (rows.empty()) return std::nullopt;
    const SqlRow& row = rows[0];
    SubmissionView view{AsText(row[0]),        AsText(row[1]),        AsText(row[2]),
                        AsText(row[3]),        AsOptionalInt(row[4]), AsOptionalInt(row[5]),
                        AsOptionalInt(row[6]), std::nullopt};
    if (view.state == "verified") {
      // The place is one more than the number of entries ahead, in the same order Board uses: with
      // 900, 700 and 700, the later 700 is third. The row is sought by submission id, so a
      // verified replay that is not its name's best gets no place.
      const auto entry = db->Query(
          "SELECT 1 + (SELECT count(*) FROM board AS b WHERE b.score > board.score OR"
          " (b.score = board.score AND b.submission_seq < board.submission_seq))"
          " FROM board WHERE id = $1",
          {id});
      if (!entry.empty()) view.place = AsInt(entry[0][0]);
    }
    return view;
  });
}

BoardPage BoardStore::Board(int64_t page, int64_t perPage) {
  auto db = Borrow();
  return InTransaction(*db, false, [&] {
    BoardPage result;
    result.total = AsInt(db->Query("SELECT count(*) FROM board", {})[0][0]);
    // Pages count from 1: page 3 of 50 skips 100 rows and its first entry has place 101. A page
    // past the end has no entries but still the right total.
    const int64_t offset = (page - 1) * perPage;
    const auto rows = db->Query(
        "SELECT name, score, level, frames, date, id FROM board"
        " ORDER BY score DESC, submission_seq LIMIT $1 OFFSET $2",
        {perPage, offset});
    for (size_t i = 0; i < rows.size(); ++i) {
      const SqlRow& row = rows[i];
      result.entries.push_back({offset + static_cast<int64_t>(i) + 1, AsText(row[0]), AsInt(row[1]),
                                AsInt(row[2]), AsInt(row[3]), AsInt(row[4]), AsText(row[5])});
    }
    return result;
  });
}

// An unknown id and a submission that is not verified look the same to the caller: both give
// nothing.
std::optional<Blob> BoardStore::VerifiedReplay(const std::string& id) {
  auto db = Borrow();
  const auto rows =
      db->Query("SELECT replay FROM submissions WHERE id = $1 AND state = 'verified'", {id});
  if (rows.empty()) return std::nullopt;
  return AsBlob(rows[0][0]);
}

// Writes finished rows directly, past the queue and the `names` table, in one transaction for the
// whole count.
void BoardStore::FillForBenchmark(int64_t count, int64_t now) {
  auto db = Borrow();
  InTransaction(*db, true, [&] {
    for (int64_t i = 0; i < count; ++i) {
      const std::string id = RandomHex(8);
      const std::string name = "P" + std::to_string(i);
      // Spreads the scores so that their order differs from the order of insertion: 1 gives 7919,
      // and 127 gives 1005713, which wraps to 5710.
      const int64_t score = (i * 7919) % 1000003;
      const auto seq = db->Query(
          "INSERT INTO submissions (id, digest, name, key_hash, replay, submitted_at, state,"
          " score, level, frames, finished_at) VALUES ($1, $2, $3, $4, $5, $6, 'verified', $7, 1,"
          " 3600, $6) RETURNING seq",
          {id, RandomHex(32), name, RandomHex(32), Blob{}, now, score});
      // On a second run the names P0, P1 and so on exist already, so their board rows stay as they
      // are while new submissions are still added.
      db->Query(
          "INSERT INTO board (name, submission_seq, id, score, level, frames, date)"
          " VALUES ($1, $2, $3, $4, 1, 3600, $5) ON CONFLICT (name) DO NOTHING",
          {name, AsInt(seq[0][0]), id, score, now});
    }
  });
}

}  // namespace board
