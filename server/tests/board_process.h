// A zandrelle-board process for the tests: started on a free loopback port with the options
// given, its address read from its first line, its log kept in a file; stopped with a signal.
// Also a PostgreSQL cluster of the test's own and the replays the tests submit.
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "replays/replay_file.h"

namespace board_test {

class BoardProcess {
 public:
  BoardProcess(const std::string& dataFolder, const std::vector<std::string>& options);
  ~BoardProcess();
  int Port() const { return port_; }
  httplib::Client Client() const;
  // Sends a signal and waits for the process to end; its exit status (-1 after a signal).
  int Stop(int signal);
  // The board's log (standard error) so far.
  std::string Log() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string logPath_;
};

// A PostgreSQL cluster in a temporary folder, owned by an unprivileged user (nobody when the test
// runs as root), listening on a Unix socket only. Empty conninfo when the server is not installed.
class PostgresCluster {
 public:
  PostgresCluster();
  ~PostgresCluster();
  const std::string& ConnInfo() const { return conninfo_; }
  // A fresh database in the cluster; its connection string.
  std::string NewDatabase(const std::string& name);
  const std::string& Why() const { return why_; }

 private:
  std::string folder_, conninfo_, why_, stop_;
  std::error_code ec_;
};

// The tests' replays: the runner's golden replays, and changed copies.
std::vector<uint8_t> ReadBytes(const std::string& path);
std::string GoldenReplay(const std::string& name);  // tests/replays/NAME.zrp
// A copy with the time it was recorded changed: other bytes, the same game.
std::vector<uint8_t> Restamped(const std::vector<uint8_t>& replay, uint64_t recordedAt);
// The final score claimed changed, every check (the CRC) made anew.
std::vector<uint8_t> ForgedScore(const std::vector<uint8_t>& replay, uint32_t addition);
// Recorded by another version of the game, and played another way from its first sync code on.
std::vector<uint8_t> OtherVersion(const std::vector<uint8_t>& replay);
// Lengthened with idle frames to `minutes` of play.
std::vector<uint8_t> Stretched(const std::vector<uint8_t>& replay, uint32_t minutes);
// The same game said to be another kind (a take-over taken at its middle frame).
std::vector<uint8_t> OfKind(const std::vector<uint8_t>& replay, ReplayKind kind);
uint32_t ClaimedScore(const std::vector<uint8_t>& replay);

// Sends a replay through the API; the answer.
httplib::Result Submit(httplib::Client& client, const std::vector<uint8_t>& replay,
                       const std::string& name, const std::string& key);
// Asks for a submission until it is verified or refused (or the wait runs out); its JSON text.
std::string WaitDecided(httplib::Client& client, const std::string& id,
                        std::chrono::seconds most = std::chrono::seconds(120));

}  // namespace board_test
