/*
 * Turns a limit in seconds into a point on the steady clock, which stays empty without a positive
 * limit.
 */
#include "dosrun/watchdog.h"

#include <algorithm>
#include <cstdio>

namespace dosrun {

namespace {

// About 31 years: beyond it the clock's count would overflow.
constexpr double kLongestLimitSeconds = 1e9;

}  // namespace

Watchdog::Watchdog(double seconds) : seconds_(seconds) {
  if (seconds > 0) {
    // Clamped before the cast: 1e9 s is 1e18 ns, within the 9.2e18 of a signed 64-bit count.
    deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(
                                       std::min(seconds, kLongestLimitSeconds)));
  }
}

void Watchdog::Extend(Clock::duration time) {
  if (deadline_) *deadline_ += time;
}

// Reports the limit as given, without the clamp or any extension.
std::string Watchdog::Message() const {
  char text[64];
  std::snprintf(text, sizeof text, "time limit of %g s reached", seconds_);
  return text;
}

}  // namespace dosrun
