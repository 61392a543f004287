#pragma once
#include <functional>
#include <string>

namespace dosrun {

// Runs `run` in a child process and gives its exit status, so that a CPU
// engine that aborts or crashes on some byte sequence cannot take the
// runner down with it: a child killed by a signal is reported through
// `crashed` (with the signal's description) and its status returned
// instead. Runs in-process when no child can be made.
int RunGuarded(const std::function<int()>& run,
               const std::function<int(const std::string& signal)>& crashed);

}  // namespace dosrun
