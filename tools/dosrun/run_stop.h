#pragma once
#include <exception>
#include <string>
#include <utility>

#include "dosrun/run_result.h"

namespace dosrun {

// Thrown from inside a service (a limit reached, a failed write to the
// host) to end the run; the session catches it where the interrupt was
// served and records the place.
class RunStop : public std::exception {
 public:
  RunStop(StopReason reason, std::string what) : reason_(reason), what_(std::move(what)) {}
  StopReason reason() const { return reason_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  StopReason reason_;
  std::string what_;
};

}  // namespace dosrun
