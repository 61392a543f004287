#pragma once
#include <chrono>
#include <optional>

namespace q7::language_server {

// The editor's process, named in initialize: when it is gone, so is the
// reason to run, even if its end of the pipe stays open somewhere.
class ClientWatch {
 public:
  void Watch(long processId) { processId_ = processId; }
  // True while the process lives (or none was named). Looks at most once a second.
  bool ClientAlive();

 private:
  std::optional<long> processId_;
  std::chrono::steady_clock::time_point lastLook_{};
  bool alive_ = true;
};

}  // namespace q7::language_server
