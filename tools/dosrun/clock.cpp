/*
 * Gives the date and time, either the fixed one or the host's read afresh at each call, and
 * derives the tick count from such a reading.
 */
#include "dosrun/clock.h"

#include <chrono>
#include <ctime>

namespace dosrun {

DateTime Clock::Now() const {
  if (!useHost_) return kFixed;
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
  // std::tm counts years from 1900 and months from 0.
  return DateTime{static_cast<uint16_t>(local.tm_year + 1900),
                  static_cast<uint8_t>(local.tm_mon + 1),
                  static_cast<uint8_t>(local.tm_mday),
                  static_cast<uint8_t>(local.tm_wday),
                  static_cast<uint8_t>(local.tm_hour),
                  static_cast<uint8_t>(local.tm_min),
                  static_cast<uint8_t>(local.tm_sec),
                  static_cast<uint8_t>(hundredths)};
}

uint32_t Clock::TicksSinceMidnight() const {
  DateTime t = Now();
  // The product needs 64 bits: 12:00:00.00 is 4320000 hundredths, times 1193180 is about 5.15
  // million million, and the division rounds down to 786520 ticks.
  uint64_t centiseconds = ((t.hour * 60u + t.minute) * 60u + t.second) * 100u + t.hundredths;
  return static_cast<uint32_t>(centiseconds * 1193180u / (65536u * 100u));
}

}  // namespace dosrun
