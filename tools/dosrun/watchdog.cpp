#include "dosrun/watchdog.h"

#include <cstdio>

namespace dosrun {

Watchdog::Watchdog(double seconds) : seconds_(seconds) {
  if (seconds > 0) {
    deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(seconds));
  }
}

void Watchdog::Extend(Clock::duration time) {
  if (deadline_) *deadline_ += time;
}

std::string Watchdog::Message() const {
  char text[64];
  std::snprintf(text, sizeof text, "time limit of %g s reached", seconds_);
  return text;
}

}  // namespace dosrun
