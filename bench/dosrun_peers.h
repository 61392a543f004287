#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct ProcessRun {
  double seconds = 0;
  long peakKiB = 0;
  int status = -1;
};

// Runs a command in `folder` with stdout to `out`, stdin and stderr on
// /dev/null: its wall time, peak resident size and exit status.
ProcessRun RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                      const std::filesystem::path& out, bool dosboxEnvironment = false);

// The run of median time of `runs` runs.
template <typename Once>
ProcessRun MedianRun(int runs, Once once) {
  std::vector<ProcessRun> all;
  for (int i = 0; i < runs; ++i) all.push_back(once());
  std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.seconds < b.seconds; });
  return all[all.size() / 2];
}

// One DOSBox session (dynamic core, cycles=max) that runs NAME.COM in
// `folder` with its output redirected to NAME.OUT there, and exits.
ProcessRun RunDosBox(const std::filesystem::path& folder, const std::string& name);

// QEMU's TCG, without DOS: a disk of the boot sector `bootSector` (see
// qemu_boot.asm) and the program runs it, its console output going to
// `out`. The exit status is the program's.
ProcessRun RunQemu(const std::filesystem::path& folder, const std::filesystem::path& bootSector,
                   const std::filesystem::path& com, const std::filesystem::path& out);

std::string ReadFile(const std::filesystem::path& file);

}  // namespace bench
