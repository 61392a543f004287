/*
 * Forks, runs the callback in the child and turns the wait status into an exit code or a call to
 * `crashed`.
 */
#include "dosrun/crash_guard.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace dosrun {

int RunGuarded(const std::function<int()>& run,
               const std::function<int(const std::string& signal)>& crashed) {
  // Output still buffered at the fork would otherwise be written by both processes.
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) return run();
  if (child == 0) {
    // The child must not outlive a runner that is itself stopped.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A runner that died before the prctl call sends no signal; a parent id of 1 shows that.
    if (::getppid() == 1) ::_exit(1);
    int status = run();
    std::fflush(nullptr);
    ::_exit(status);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return crashed("lost");
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  int signal = WTERMSIG(status);
  return crashed("signal " + std::to_string(signal) + ", " + ::strsignal(signal));
}

}  // namespace dosrun
