#pragma once
#include <cstdint>

namespace dosrun {

struct DateTime {
  uint16_t year;
  uint8_t month, day, weekday;  // weekday: 0 is Sunday
  uint8_t hour, minute, second, hundredths;
};

// Date, time and BIOS ticks for the program. Fixed by default, so that runs
// are repeatable: Saturday 2000-01-01, 12:00:00.00. With the host clock,
// the host's local date and time.
class Clock {
 public:
  static constexpr DateTime kFixed{2000, 1, 1, 6, 12, 0, 0, 0};

  explicit Clock(bool useHostClock) : useHost_(useHostClock) {}
  DateTime Now() const;
  // Timer ticks since midnight, 1193180/65536 per second.
  uint32_t TicksSinceMidnight() const;

 private:
  bool useHost_;
};

}  // namespace dosrun
