#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace dosrun {

// The run's wall-clock limit, asked between slices of instructions and
// bounding the host's waits.
class Watchdog {
 public:
  using Clock = std::chrono::steady_clock;

  // A limit of zero seconds never expires.
  explicit Watchdog(double seconds);

  bool Expired() const { return deadline_ && Clock::now() >= *deadline_; }
  // Time the run did not use, such as a person typing at a terminal, is
  // given back.
  void Extend(Clock::duration time);
  // The deadline of the waits the host may bound; nothing without a limit.
  std::optional<Clock::time_point> Deadline() const { return deadline_; }
  // "time limit of 2 s reached"
  std::string Message() const;

 private:
  double seconds_;
  std::optional<Clock::time_point> deadline_;
};

}  // namespace dosrun
