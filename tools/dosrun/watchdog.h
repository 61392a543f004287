#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace dosrun {

// The run's wall-clock limit. Expired() is cheap enough to ask before every
// instruction: it reads the clock only once in a while.
class Watchdog {
 public:
  using Clock = std::chrono::steady_clock;

  // A limit of zero seconds never expires.
  explicit Watchdog(double seconds);

  bool Expired() {
    if (--untilCheck_ != 0) return false;
    untilCheck_ = kCheckInterval;
    return ExpiredNow();
  }
  bool ExpiredNow() const { return deadline_ && Clock::now() >= *deadline_; }
  // Time the run did not use, such as a person typing at a terminal, is
  // given back.
  void Extend(Clock::duration time);
  // The deadline of the waits the host may bound; nothing without a limit.
  std::optional<Clock::time_point> Deadline() const { return deadline_; }
  // "time limit of 2 s reached"
  std::string Message() const;

 private:
  static constexpr uint32_t kCheckInterval = 4096;
  double seconds_;
  std::optional<Clock::time_point> deadline_;
  uint32_t untilCheck_ = kCheckInterval;
};

}  // namespace dosrun
