/*
 * Checks that RunGuarded returns the callable's own status when it ends, and the report callback's
 * value when a signal kills it.
 */
#include "dosrun/crash_guard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace dosrun {
namespace {

TEST(CrashGuard, GivesTheStatusOfARunThatEnds) {
  int status = RunGuarded([] { return 42; }, [](const std::string&) { return 99; });
  EXPECT_EQ(status, 42);
}

TEST(CrashGuard, ReportsARunKilledByASignalInsteadOfDying) {
  std::string reported;
  int status = RunGuarded(
      [] {
        // Restores the default action, so abort() kills the run even where a handler was
        // installed.
        std::signal(SIGABRT, SIG_DFL);
        std::abort();
        return 0;
      },
      [&](const std::string& signal) {
        reported = signal;
        return 246;
      });
  EXPECT_EQ(status, 246);
  EXPECT_EQ(reported, "signal 6, Aborted");
}

}  // namespace
}  // namespace dosrun
