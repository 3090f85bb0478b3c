/*
 * Decides whether a submitted replay holds by letting the game's own runner play it in a
 * restricted child process. The constructor builds a sandbox folder with copies of the runner and
 * its data, tries which isolation the kernel grants, and asks the runner for its version, which
 * later checks compare against. Verify first checks the file itself, then Play lays out a job
 * folder and RunChild forks, limits and waits for the runner. The verdict file and the way the
 * child ended are then turned into an Outcome. The sandbox lasts as long as the Verifier; a job
 * folder lasts for one run.
 */
#include "verifier.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace board {
namespace {

namespace fs = std::filesystem;

constexpr size_t kVerdictCap = 64 * 1024;  // bytes of the runner's verdict read, at most
constexpr size_t kStderrCap = 4 * 1024;
// Applies to each file the child writes, 1 MiB here, and not to their sum.
constexpr rlim_t kFileSizeCap = 1 << 20;  // the child writes its verdict and messages, no more
constexpr rlim_t kOpenFiles = 64;

// A file that is missing or cannot be opened gives an empty string, since gcount is then 0. Verify
// relies on this when the runner dies before it writes a verdict.
std::string ReadCapped(const fs::path& path, size_t cap) {
  std::ifstream in(path, std::ios::binary);
  std::string text(cap, '\0');
  in.read(text.data(), static_cast<std::streamsize>(cap));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

void CopyTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // The modes are set anew so that the copy is readable for the unprivileged user whatever the
  // source's modes were. The iterator does not visit the top folder itself, which is why it gets
  // its mode separately at the end.
  for (const auto& entry : fs::recursive_directory_iterator(to)) {
    fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
  }
  fs::permissions(to, fs::perms(0755));
}

// Sandbox folders are named after their process: zandrelle-board-sandbox-PID-XXXXXX.
constexpr const char* kSandboxPrefix = "zandrelle-board-sandbox-";

// The sandboxes of board processes that were killed (and so could not remove their own).
void RemoveAbandonedSandboxes(const fs::path& root) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kSandboxPrefix) || !entry.is_directory(error)) continue;
    const std::string rest = name.substr(std::strlen(kSandboxPrefix));
    // atoi stops at the dash, so "1234-Ab3xYz" gives 1234; a name without a number gives 0 and is
    // left alone.
    const pid_t pid = static_cast<pid_t>(std::atoi(rest.c_str()));
    // Signal 0 only asks whether the process exists. ESRCH alone means it is gone; EPERM means it
    // lives under another user, and its sandbox must stay.
    if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), error);
  }
}

}  // namespace

Verifier::Verifier(VerifierConfig config) : config_(std::move(config)) {
  if (config_.workRoot.empty()) config_.workRoot = fs::temp_directory_path().string();
  fs::create_directories(config_.workRoot);
  RemoveAbandonedSandboxes(config_.workRoot);
  std::string pattern = (fs::path(config_.workRoot) /
                         (std::string(kSandboxPrefix) + std::to_string(getpid()) + "-XXXXXX"))
                            .string();
  if (!mkdtemp(pattern.data())) {
    throw std::runtime_error("cannot make a sandbox folder in " + config_.workRoot + ": " +
                             std::strerror(errno));
  }
  sandbox_ = pattern;
  // The destructor does not run when the constructor throws, so a failed Prepare has to remove the
  // folder here.
  try {
    Prepare();
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(sandbox_, ignored);
    throw;
  }
}

// Runs once, before the first job: RunChild depends on the copies, netFlags_ and the nobody ids
// set here, and Verify on the version read at the end.
void Verifier::Prepare() {
  fs::permissions(sandbox_, fs::perms(0711));  // others pass through to their job, list nothing
  fs::create_directories(fs::path(sandbox_) / "bin");
  const fs::path runner = fs::path(sandbox_) / "bin" / "zandrelle-headless";
  fs::copy_file(config_.runner, runner, fs::copy_options::overwrite_existing);
  fs::permissions(runner, fs::perms(0755));
  fs::permissions(fs::path(sandbox_) / "bin", fs::perms(0755));
  CopyTree(config_.data, fs::path(sandbox_) / "DATA");

  // Which network isolation this kernel grants: a namespace of its own as root, or inside a user
  // namespace of its own otherwise.
  for (const int flags : {CLONE_NEWNET, CLONE_NEWUSER | CLONE_NEWNET}) {
    // Each try happens in a child of its own, because unshare changes the process that calls it
    // and the board must keep its network.
    const pid_t pid = fork();
    if (pid == 0) _exit(unshare(flags) == 0 ? 0 : 1);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
        WEXITSTATUS(status) == 0) {
      netFlags_ = flags;
      break;
    }
  }
  if (geteuid() == 0) {
    if (const passwd* nobody = getpwnam("nobody")) {
      nobodyUid_ = nobody->pw_uid;
      nobodyGid_ = nobody->pw_gid;
    }
    dropToNobody_ = true;
  }
  isolation_ = netFlags_ == 0              ? "no network namespace (the kernel refused one)"
               : netFlags_ == CLONE_NEWNET ? "a network namespace of its own"
                                           : "a user and network namespace of its own";
  if (dropToNobody_) isolation_ += ", as nobody";

  std::atomic<bool> never{false};
  const fs::path folder = fs::path(sandbox_) / "version";
  fs::create_directories(folder);
  // The child opens its output files after it has dropped its privileges, so the folder must
  // belong to nobody beforehand.
  if (dropToNobody_) GiveToNobody(folder);
  const ChildRun run = RunChild(folder.string(), never, true);
  const std::string out = ReadCapped(folder / "stdout.txt", 256);
  fs::remove_all(folder);
  std::istringstream words(out);
  std::string program, version;
  // The runner has to answer with its name and then its version: "zandrelle-headless 1.2.0" gives
  // version "1.2.0". A single word leaves version empty and is rejected below.
  words >> program >> version;
  if (run.exitStatus != 0 || program != "zandrelle-headless" || version.empty()) {
    throw std::runtime_error("the runner " + config_.runner + " did not say its version (" +
                             run.stderrText + ")");
  }
  // From here on the runner's own answer is the board's version, the one CheckReplay is given and
  // Verify compares a replay's claim with.
  config_.limits.gameVersion = version;
}

void Verifier::GiveToNobody(const std::filesystem::path& path) const {
  if (chown(path.c_str(), nobodyUid_, nobodyGid_) != 0) {
    throw std::runtime_error("cannot give " + path.string() +
                             " to nobody: " + std::strerror(errno));
  }
}

Verifier::~Verifier() {
  std::error_code ignored;
  fs::remove_all(sandbox_, ignored);
}

// Returns once the child is reaped, whether it exited, was killed by a limit or was stopped from
// here. With versionOnly the answer is left in stdout.txt for the caller; otherwise the verdict
// file is read too. The caller owns the folder and removes it afterwards.
ChildRun Verifier::RunChild(const std::string& folder, const std::atomic<bool>& stop,
                            bool versionOnly) {
  // Everything the child needs is made before fork: after it, only system calls.
  const std::string runner = sandbox_ + "/bin/zandrelle-headless";
  std::vector<std::string> args = {runner};
  if (versionOnly) {
    args.push_back("--version");
  } else {
    for (const char* a : {"--replay", "replay.zrp", "--verdict", "verdict.json"}) args.push_back(a);
  }
  // These pointers lead into the strings of args, which must not change from here until exec; the
  // same goes for envp and env.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + folder, "LANG=C.UTF-8",
                                  "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string outPath = folder + "/stdout.txt", errPath = folder + "/stderr.txt";
  // Rounds up to whole seconds, the unit of RLIMIT_CPU: 2.5 becomes 3.499 and then 3, while 10
  // stays 10.
  const rlim_t cpu = static_cast<rlim_t>(config_.cpuSeconds + 0.999);
  const rlim_t memory = config_.memoryBytes;
  const int netFlags = netFlags_;
  const bool drop = dropToNobody_;
  const uid_t uid = nobodyUid_;
  const gid_t gid = nobodyGid_;

  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    // A process group of its own lets the parent reach the runner and its descendants with one
    // kill(-pid).
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);  // the board's blocked stop signals and ignored
    signal(SIGPIPE, SIG_DFL);                  // SIGPIPE would outlive exec

    // The network goes first, since a root board loses the right to unshare once it becomes
    // nobody. For the same reason groups and gid are dropped before the uid. Any step that fails
    // ends the child with 125, so the runner never starts with less isolation than was chosen.
    if (netFlags != 0 && unshare(netFlags) != 0) _exit(125);
    if (drop && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(125);
    // The runner's arguments are relative names, so replay.zrp, verdict.json and the DATA link are
    // all found from this folder.
    if (chdir(folder.c_str()) != 0) _exit(125);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(125);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    syscall(SYS_close_range, 3u, ~0u, 0u);  // nothing of the board's: sockets, the database
    // The soft processor limit raises SIGXCPU, which Verify reports as time_limit; the hard limit
    // one second later kills a runner that ignores it.
    const rlimit cpuLimit{cpu, cpu + 1}, memoryLimit{memory, memory},
        fileLimit{kFileSizeCap, kFileSizeCap}, filesLimit{kOpenFiles, kOpenFiles}, noCore{0, 0};
    if (setrlimit(RLIMIT_CPU, &cpuLimit) != 0 || setrlimit(RLIMIT_AS, &memoryLimit) != 0 ||
        setrlimit(RLIMIT_FSIZE, &fileLimit) != 0 || setrlimit(RLIMIT_NOFILE, &filesLimit) != 0 ||
        setrlimit(RLIMIT_CORE, &noCore) != 0) {
      _exit(125);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  ChildRun run;
  // A descriptor that becomes readable when the child ends. A kernel without this call gives -1,
  // and the loop then sleeps in short steps instead.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  const auto deadline = started + std::chrono::duration<double>(config_.wallSeconds);
  int status = 0;
  rusage usage{};
  for (;;) {
    // wait4 rather than waitpid, because it also fills in the processor time the child used.
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (stop || std::chrono::steady_clock::now() > deadline) {
      run.stopped = stop;
      run.timedOut = !stop;
      kill(-pid, SIGKILL);
      // The group may not exist yet if the child has not reached setpgid, so the child is also
      // killed by its own pid.
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      // Wakes at once when the child ends and otherwise after 50 ms, so stop and the deadline are
      // looked at regularly during a long run.
      poll(&p, 1, 50);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (pidfd >= 0) close(pidfd);
  kill(-pid, SIGKILL);  // anything the runner left behind in its group
  // Adds user and system time: 3.5 s and 1.25 s give 4.75.
  run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.stderrText = ReadCapped(errPath, kStderrCap);
  if (!versionOnly) run.verdictJson = ReadCapped(folder + "/verdict.json", kVerdictCap);
  return run;
}

ChildRun Verifier::Play(const Blob& replay, const std::atomic<bool>& stop) {
  // The counter keeps job folders apart within one process, as in job-4321-0 and job-4321-1.
  const fs::path folder =
      fs::path(sandbox_) / ("job-" + std::to_string(getpid()) + "-" + std::to_string(jobs_++));
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms(0700));
  // The relative link leads from the job folder to the sandbox's single DATA copy, so no job
  // copies the data. Removing the folder deletes the link and not what it points to.
  fs::create_directory_symlink("../DATA", folder / "DATA");
  {
    std::ofstream out(folder / "replay.zrp", std::ios::binary);
    out.write(reinterpret_cast<const char*>(replay.data()),
              static_cast<std::streamsize>(replay.size()));
    if (!out) throw std::runtime_error("cannot write the replay into " + folder.string());
  }
  // Both the folder and the replay change owner: with mode 0700 the unprivileged runner could
  // otherwise neither enter the folder nor write its verdict there.
  if (dropToNobody_) {
    GiveToNobody(folder);
    GiveToNobody(folder / "replay.zrp");
  }
  ChildRun run;
  try {
    run = RunChild(folder.string(), stop, false);
  } catch (...) {
    fs::remove_all(folder);
    throw;
  }
  fs::remove_all(folder);
  return run;
}

// The order of the checks matters: a file refused by CheckReplay never starts a child, an
// interrupted run yields no decision, and a run over its time is told apart before its possibly
// missing verdict is parsed. When interrupted is set, the returned Outcome is empty and must not
// be recorded as a result.
Outcome Verifier::Verify(const Blob& replay, const std::atomic<bool>& stop, bool& interrupted,
                         ChildRun* runOut) {
  interrupted = false;
  ReplayClaims claims;
  if (auto refused = CheckReplay(replay, config_.limits, &claims)) return *refused;
  const ChildRun run = Play(replay, stop);
  if (runOut) *runOut = run;
  if (run.stopped) {
    interrupted = true;
    return {};
  }
  if (run.timedOut || run.signal == SIGXCPU) {
    return Refused("time_limit", "verification ran past its limit of " +
                                     std::to_string(static_cast<int>(config_.cpuSeconds)) +
                                     " s of processor time");
  }
  // With exceptions turned off, empty or cut-off text gives a discarded value, which the next
  // check turns into "failed".
  const auto verdict = nlohmann::json::parse(run.verdictJson, nullptr, false);
  if (run.signal != 0 || verdict.is_discarded() || !verdict.is_object() ||
      !verdict.contains("result") || !verdict["result"].is_string()) {
    return Refused("failed", "the game could not play the replay to its end (" +
                                 (run.signal ? "signal " + std::to_string(run.signal)
                                             : "status " + std::to_string(run.exitStatus)) +
                                 ")");
  }
  const std::string result = verdict["result"];
  // A field that is absent or no integer counts as 0, so an incomplete verdict does not throw.
  const auto number = [&](const char* field) -> int64_t {
    return verdict.contains(field) && verdict[field].is_number_integer()
               ? verdict[field].get<int64_t>()
               : 0;
  };
  Outcome outcome;
  outcome.score = number("score");
  outcome.level = number("level");
  outcome.frames = number("frames");
  // Both the verdict and exit status 0 are needed. A "verified" with another status matches none
  // of the later cases and ends as "failed".
  if (result == "verified" && run.exitStatus == 0) {
    outcome.verified = true;
    outcome.message = "verified: the game itself scored " + std::to_string(outcome.score);
  } else if (result == "final_score") {
    outcome.reason = "score_mismatch";
    outcome.message = "the game scored " + std::to_string(outcome.score) + "; the file claims " +
                      std::to_string(claims.score);
  } else if (result == "sync_code" || result == "ended_early" || result == "did_not_end") {
    const std::string where = "play left the recording at frame " +
                              std::to_string(number("firstMismatch")) + " of " +
                              std::to_string(claims.frames);
    // The same mismatch has two readings: a replay that claims another game version is refused as
    // "version", and one that claims this board's version as "desync".
    if (claims.gameVersion != config_.limits.gameVersion) {
      outcome.reason = "version";
      outcome.message = "recorded by version " + claims.gameVersion +
                        ", which this board (version " + config_.limits.gameVersion +
                        ") does not play alike: " + where;
    } else {
      outcome.reason = "desync";
      outcome.message = where;
    }
  } else if (result == "unreadable") {
    outcome.reason = "damaged";
    outcome.message = "the file is no replay the game can read";
  } else {
    outcome.reason = "failed";
    outcome.message = "the game did not play the replay to its end (" + result + ")";
  }
  return outcome;
}

}  // namespace board
