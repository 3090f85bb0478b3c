/*
 * Forks a child to run a callable and collects its standard error through a pipe; files must be
 * handed over before root is given up, since GiveToPlayer changes nothing afterwards.
 */
#include "support/as_player.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

ChildResult InChildCapturingErrors(const std::function<int()>& body) {
  int errors[2];
  if (::pipe(errors) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(errors[0]);
    ::dup2(errors[1], STDERR_FILENO);
    ::_exit(body());
  }
  ::close(errors[1]);
  ChildResult result;
  char buffer[512];
  // Read to the end before waitpid: a child that filled the pipe would block and never exit.
  for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;)
    result.errors.append(buffer, size_t(n));
  ::close(errors[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool DropToNobody() {
  if (::geteuid() != 0) return true;
  // The group goes first, because once the user is nobody the right to change groups is gone.
  return ::setresgid(kNobody, kNobody, kNobody) == 0 && ::setresuid(kNobody, kNobody, kNobody) == 0;
}

bool GiveToPlayer(const char* path) {
  return ::geteuid() != 0 || ::chown(path, kNobody, kNobody) == 0;
}

size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }
