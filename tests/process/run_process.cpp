/*
 * Runs a program in a child process and returns its exit status with everything it wrote to
 * standard output and standard error. The parent closes its copies of the write ends, since the
 * pipes would otherwise never reach their end, then drains both and only then waits for the child.
 * Waiting first could hang both processes once the child filled a pipe.
 */
#include "process/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace q7::test {
namespace {

// Reads both pipes to their ends without letting either fill up.
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < 2; ++i) {
      // A closed write end may report only POLLHUP, so that too must lead to a read, which then
      // returns 0.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so a finished pipe no longer wakes the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ProcessResult RunCompiler(const std::filesystem::path& folder, const std::vector<std::string>& args,
                          std::optional<long> fileSizeLimit) {
  return RunProgram(Q7_RUN_PROGRAM, folder, args, fileSizeLimit);
}

ProcessResult RunProgram(const std::string& program, const std::filesystem::path& folder,
                         const std::vector<std::string>& args, std::optional<long> fileSizeLimit) {
  int outPipe[2];
  int errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of argvText, which must not grow or change from here on.
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int devNull = ::open("/dev/null", O_RDONLY);
    // A failed setup step shows up as exit status 127; _exit avoids running the parent's exit
    // handlers in the child.
    if (devNull < 0 || ::dup2(devNull, STDIN_FILENO) < 0 || ::dup2(outPipe[1], STDOUT_FILENO) < 0 ||
        ::dup2(errPipe[1], STDERR_FILENO) < 0 || ::chdir(folder.c_str()) != 0)
      ::_exit(127);
    if (fileSizeLimit) {
      const rlimit limit{static_cast<rlim_t>(*fileSizeLimit), static_cast<rlim_t>(*fileSizeLimit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], devNull}) ::close(fd);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  ProcessResult result;
  Drain(outPipe[0], errPipe[0], result.out, result.err);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has no exit status and is reported as -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace q7::test
