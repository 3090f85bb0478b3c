/*
 * Starts the programs the board tests talk to and makes the replays they send. A BoardProcess
 * forks the board, learns its port from the first line on a pipe, and ends it through Stop, which
 * also reaps it. A PostgresCluster runs initdb and pg_ctl in a temporary folder and takes both
 * server and folder away when destroyed. The replay helpers decode a recording, change a field and
 * encode it again, while Submit and WaitDecided carry it through the HTTP API to a decision.
 */
#include "board_process.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "replays/replay_file.h"

namespace board_test {
namespace fs = std::filesystem;

// Blocks until the child prints its first line or closes its output, so Client can be used as soon
// as the constructor returns.
BoardProcess::BoardProcess(const std::string& dataFolder, const std::vector<std::string>& options)
    : logPath_(dataFolder + "-log-" + std::to_string(std::rand()) + ".txt") {
  fs::create_directories(dataFolder);
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> args = {ZANDRELLE_BOARD, "--data", dataFolder, "--port", "0",
                                   "--poll-ms",     "100"};
  args.insert(args.end(), options.begin(), options.end());
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    const int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(log, 2);
    close(out[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent must drop its own write end: otherwise a child that dies early would never bring
  // end of file, and the read below would hang.
  close(out[1]);
  // The first line names the port: "zandrelle-board: listening on http://127.0.0.1:PORT/ ...".
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  const size_t at = line.find("127.0.0.1:");
  if (at == std::string::npos) {
    // A throwing constructor gets no destructor call, so the child is killed and reaped here.
    Stop(SIGKILL);
    throw std::runtime_error("the board did not start: " + line + "\n" + Log());
  }
  port_ = std::stoi(line.substr(at + 10));
}

BoardProcess::~BoardProcess() {
  if (pid_ > 0) Stop(SIGKILL);
}

httplib::Client BoardProcess::Client() const {
  httplib::Client client("127.0.0.1", port_);
  client.set_connection_timeout(5);
  client.set_read_timeout(30);
  return client;
}

// Clearing pid_ after the wait makes a second call return -1 and keeps the destructor from
// signalling a process already reaped.
int BoardProcess::Stop(int signal) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string BoardProcess::Log() const {
  std::ifstream in(logPath_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

// Runs a command line (the test's own fixed words only); its exit status.
int Shell(const std::string& command) { return std::system(command.c_str()); }

// Throws when the bytes do not decode, so a broken fixture fails the test at once instead of being
// submitted.
std::vector<uint8_t> Reencoded(const std::vector<uint8_t>& bytes,
                               const std::function<void(Replay&)>& change) {
  std::string error;
  auto replay = DecodeReplay(bytes, error);
  if (!replay) throw std::runtime_error("fixture replay: " + error);
  change(*replay);
  return EncodeReplay(*replay);
}

}  // namespace

PostgresCluster::PostgresCluster() {
  std::string bin;
  // With ec_ a missing folder gives an empty loop instead of an exception, which leads to the "not
  // installed" answer below.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec_)) {
    if (fs::exists(entry.path() / "bin" / "initdb")) bin = (entry.path() / "bin").string();
  }
  if (bin.empty()) {
    why_ = "PostgreSQL's server is not installed (/usr/lib/postgresql/*/bin/initdb)";
    return;
  }
  char pattern[] = "/tmp/zandrelle-pg-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
  folder_ = pattern;
  // The server refuses to run as root: the cluster belongs to nobody then.
  std::string as;
  if (geteuid() == 0) {
    as = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    if (Shell("chown nobody:nogroup " + folder_) != 0) throw std::runtime_error("chown");
  }
  // mkdtemp makes the folder 0700; opening it lets processes of other users reach the socket
  // inside.
  fs::permissions(folder_, fs::perms(0755));
  const std::string data = folder_ + "/data";
  if (Shell(as + bin + "/initdb -D " + data + " -U board -A trust --no-sync >" + folder_ +
            "/initdb.log 2>&1") != 0) {
    throw std::runtime_error("initdb failed: see " + folder_ + "/initdb.log");
  }
  // The socket goes into folder_ through -k, and -w waits up to 60 seconds until the server
  // accepts connections, so NewDatabase can follow directly.
  if (Shell(as + bin + "/pg_ctl -D " + data + " -l " + folder_ + "/server.log -w -t 60 -o \"-k " +
            folder_ +
            " -c listen_addresses='' -c fsync=off -c max_connections=200\" start "
            ">/dev/null") != 0) {
    throw std::runtime_error("the PostgreSQL server did not start: see " + folder_ + "/server.log");
  }
  // Set only once the server runs; after an earlier return the destructor finds it empty and stops
  // nothing.
  stop_ = as + bin + "/pg_ctl -D " + data + " -m immediate -w stop >/dev/null 2>&1";
  conninfo_ = "host=" + folder_ + " user=board dbname=postgres";
}

PostgresCluster::~PostgresCluster() {
  if (!stop_.empty()) Shell(stop_);
  if (!folder_.empty()) fs::remove_all(folder_, ec_);
}

// The name goes unquoted into both the shell command and the SQL, so it must be a plain lower-case
// identifier. A name already taken makes psql fail, and this throws.
std::string PostgresCluster::NewDatabase(const std::string& name) {
  if (Shell("psql -q -h " + folder_ + " -U board -d postgres -c 'CREATE DATABASE " + name +
            "' >/dev/null") != 0) {
    throw std::runtime_error("cannot make the database " + name);
  }
  return "host=" + folder_ + " user=board dbname=" + name;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string GoldenReplay(const std::string& name) {
  return std::string(ZANDRELLE_SOURCE_DIR) + "/tests/replays/" + name + ".zrp";
}

std::vector<uint8_t> Restamped(const std::vector<uint8_t>& replay, uint64_t recordedAt) {
  return Reencoded(replay, [&](Replay& r) { r.recordedAt = recordedAt; });
}

std::vector<uint8_t> ForgedScore(const std::vector<uint8_t>& replay, uint32_t addition) {
  return Reencoded(replay, [&](Replay& r) { r.finalScore += addition; });
}

// Flipping the lowest bit of the first sync code guarantees that it differs from the recorded one,
// for example 6 becomes 7.
std::vector<uint8_t> OtherVersion(const std::vector<uint8_t>& replay) {
  return Reencoded(replay, [&](Replay& r) {
    r.gameVersion = "0.0.1";
    if (!r.syncCodes.empty()) r.syncCodes[0] ^= 1;
  });
}

// Counts 3600 frames to a minute, so 2 minutes means 7200 frames; a replay already that long stays
// as it is. Pads, clock steps and frameCount grow together, and a sync code is added at each
// multiple of kSyncInterval to keep the lists in step.
std::vector<uint8_t> Stretched(const std::vector<uint8_t>& replay, uint32_t minutes) {
  return Reencoded(replay, [&](Replay& r) {
    const uint32_t frames = minutes * 3600;
    while (r.frameCount < frames) {
      r.pads.Append(0);
      r.clockSteps.Append(17);
      ++r.frameCount;
      if (r.frameCount % kSyncInterval == 0) r.syncCodes.push_back(0);
    }
  });
}

std::vector<uint8_t> OfKind(const std::vector<uint8_t>& replay, ReplayKind kind) {
  return Reencoded(replay, [&](Replay& r) {
    r.kind = kind;
    if (kind == ReplayKind::kTakeOver) r.takeOverFrame = r.frameCount / 2;
  });
}

// Gives 0 for bytes that do not decode, the same as for a replay that claims 0.
uint32_t ClaimedScore(const std::vector<uint8_t>& replay) {
  std::string error;
  const auto r = DecodeReplay(replay, error);
  return r ? r->finalScore : 0;
}

httplib::Result Submit(httplib::Client& client, const std::vector<uint8_t>& replay,
                       const std::string& name, const std::string& key) {
  httplib::MultipartFormDataItems items = {
      {"replay", std::string(replay.begin(), replay.end()), "game.zrp",
       "application/x-zandrelle-replay"},
      {"name", name, "", ""},
      {"key", key, "", ""},
  };
  return client.Post("/api/v1/submissions", items);
}

// Failed requests and other statuses are simply tried again after 50 ms. When time runs out the
// text starts with "undecided: " and is not JSON, so a caller that parses it gets an exception.
std::string WaitDecided(httplib::Client& client, const std::string& id, std::chrono::seconds most) {
  const auto until = std::chrono::steady_clock::now() + most;
  std::string last;
  while (std::chrono::steady_clock::now() < until) {
    auto res = client.Get("/api/v1/submissions/" + id);
    if (res && res->status == 200) {
      last = res->body;
      const auto state = nlohmann::json::parse(last)["state"];
      if (state == "verified" || state == "refused") return last;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "undecided: " + last;
}

}  // namespace board_test
