#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// A whole process, started and waited for: its wall time, its peak resident
// memory and how it ended.
struct ProcessRun {
  double seconds = 0;
  long peakKiB = 0;
  int status = -1;  // the exit status, or -1 when it did not exit normally
};

// Runs argv (looked up along PATH) in dir, input from /dev/null and both
// outputs to /dev/null.
ProcessRun RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& dir);

// The median of `runs` runs of one command; `prepare` runs before each,
// outside the timing. A command that fails stops the benchmark.
ProcessRun MedianRun(int runs, const std::vector<std::string>& argv, const std::filesystem::path& dir,
                     const std::function<void()>& prepare = [] {});

// The medians of two commands run in turns, so that both see the same
// state of the machine; `prepare` runs before each, outside the timing.
// A command that fails stops the benchmark.
struct PairMedians {
  ProcessRun ours;
  ProcessRun peer;
};
PairMedians MedianPair(int runs, const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                       const std::filesystem::path& dir, const std::function<void()>& prepare = [] {});

}  // namespace bench
