// The board's data: submissions (which are also the work queue), the names and whose key owns
// each, and the board itself (each name's best verified score). The same statements run on SQLite
// (one process, several threads) and PostgreSQL (several processes on several machines: a job is
// claimed with a row lock that skips locked rows, and held for a lease after which a job whose
// process died is claimed again).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sql_connection.h"

namespace board {

struct NewSubmission {
  std::string name;     // as checked by the API
  std::string keyHash;  // SHA-256 of the board's salt and the player's key
  std::string digest;   // SHA-256 of the replay's bytes: equal bytes, equal digest
  Blob replay;
  int64_t now = 0;  // seconds since 1970 (UTC)
};

// A submission as the API shows it.
struct SubmissionView {
  std::string id;
  std::string state;   // queued, verifying, verified, refused
  std::string reason;  // refused only
  std::string message;
  std::optional<int64_t> score, level, frames;
  std::optional<int64_t> place;  // verified and on the board
};

struct BoardEntry {
  int64_t place = 0;
  std::string name;
  int64_t score = 0, level = 0, frames = 0;
  int64_t date = 0;  // seconds since 1970 (UTC) when it was verified
  std::string id;
};

struct BoardPage {
  int64_t total = 0;  // names on the board
  std::vector<BoardEntry> entries;
};

// A claimed submission, to verify.
struct Job {
  int64_t seq = 0;  // order of arrival
  std::string id, name, keyHash;
  Blob replay;
  bool duplicate = false;  // an earlier submission had the same bytes
  int64_t attempts = 0;    // claims so far, this one included
  std::string claim;       // who holds it
};

// What verification came to.
struct Outcome {
  bool verified = false;
  std::string reason;  // refused: the reason's code
  std::string message;
  int64_t score = 0, level = 0, frames = 0;
};

// A refusal with its reason's code and the words the player reads.
inline Outcome Refused(std::string reason, std::string message) {
  Outcome outcome;
  outcome.reason = std::move(reason);
  outcome.message = std::move(message);
  return outcome;
}

class BoardStore {
 public:
  // Opens `database` (an SQLite file, or a PostgreSQL connection string) with up to `connections`
  // connections, and brings its schema up to date.
  BoardStore(const std::string& database, int connections);
  ~BoardStore();
  bool Postgres() const { return dialect_ == SqlDialect::kPostgres; }

  // The board's own random salt for players' keys, made once with the schema.
  const std::string& KeySalt() const { return keySalt_; }
  // Stores a submission and returns its id; nothing when `queueCap` or more wait already.
  std::optional<std::string> Enqueue(const NewSubmission& submission, int64_t queueCap);
  // Claims the oldest waiting submission (or one whose lease ran out) for `claim` until
  // now + lease.
  std::optional<Job> Claim(const std::string& claim, int64_t now, int64_t leaseSeconds);
  // Records what verification came to (a verified score also takes the name for the key, or is
  // refused as name_taken, and goes on the board when it is the name's best); false when the job
  // was no longer this claim's (its lease ran out and another took it).
  bool Finish(const Job& job, const Outcome& outcome, int64_t now);
  // Gives a claimed job back to the queue untouched.
  void Requeue(const Job& job);
  // Every job that shows as being verified back to the queue (start-up of the one SQLite process).
  int64_t RequeueAll();

  std::optional<SubmissionView> Find(const std::string& id);
  BoardPage Board(int64_t page, int64_t perPage);
  std::optional<Blob> VerifiedReplay(const std::string& id);
  int64_t Waiting();

  // For the benchmark: `count` verified entries of made-up names and scores written straight onto
  // the board, in one transaction.
  void FillForBenchmark(int64_t count, int64_t now);

 private:
  class Borrowed;
  std::unique_ptr<SqlConnection> Open() const;
  Borrowed Borrow();
  void Migrate();
  static int64_t Waiting(SqlConnection& db);

  std::string database_;
  SqlDialect dialect_;
  std::string keySalt_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
  int open_ = 0, limit_ = 0;
};

}  // namespace board
