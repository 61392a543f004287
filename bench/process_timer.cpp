/*
 * Measures commands as whole processes and reduces repeated runs to one figure. Each run forks,
 * executes the command with its streams on /dev/null and waits for it, and a run that fails ends
 * the benchmark at once, so the medians are formed from successful runs only. Two commands can be
 * measured alternately, with the preparation step before each.
 */
#include "process_timer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace bench {
namespace {

std::string Joined(const std::vector<std::string>& argv) {
  std::string text;
  for (const auto& a : argv) text += (text.empty() ? "" : " ") + a;
  return text;
}

// Takes its own copy to sort; runs must not be empty, and an even count gives the slower of the
// two middle runs.
ProcessRun Median(std::vector<ProcessRun> runs) {
  std::sort(runs.begin(), runs.end(), [](const ProcessRun& a, const ProcessRun& b) { return a.seconds < b.seconds; });
  ProcessRun middle = runs[runs.size() / 2];
  // The peak is the highest of all runs, not that of the median run: peaks of 900, 1000 and 950
  // KiB report 1000.
  for (const auto& r : runs) middle.peakKiB = std::max(middle.peakKiB, r.peakKiB);
  return middle;
}

ProcessRun Checked(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
  ProcessRun run = RunProcess(argv, dir);
  if (run.status != 0) {
    std::fprintf(stderr, "bench: `%s` in %s failed (status %d)\n", Joined(argv).c_str(), dir.c_str(), run.status);
    std::exit(1);
  }
  return run;
}

}  // namespace

ProcessRun RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ProcessRun run;
  // A failed fork keeps status -1, which Checked treats as a failure.
  if (pid < 0) return run;
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKiB = usage.ru_maxrss;
  // The child itself exits with 126 when it cannot enter dir and 127 when the command cannot be
  // executed.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ProcessRun MedianRun(int runs, const std::vector<std::string>& argv, const std::filesystem::path& dir,
                     const std::function<void()>& prepare) {
  std::vector<ProcessRun> all;
  for (int i = 0; i < runs; ++i) {
    prepare();
    all.push_back(Checked(argv, dir));
  }
  return Median(all);
}

PairMedians MedianPair(int runs, const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                       const std::filesystem::path& dir, const std::function<void()>& prepare) {
  std::vector<ProcessRun> oursRuns, peerRuns;
  for (int i = 0; i < runs; ++i) {
    prepare();
    oursRuns.push_back(Checked(ours, dir));
    // Prepared again, so that the peer does not start from what our command left behind.
    prepare();
    peerRuns.push_back(Checked(peer, dir));
  }
  return {Median(oursRuns), Median(peerRuns)};
}

}  // namespace bench
