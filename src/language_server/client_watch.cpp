/*
 * Probes the process with signal 0, which delivers nothing; once it is found gone, the answer
 * stays false.
 */
#include "language_server/client_watch.h"

#include <signal.h>

#include <cerrno>

namespace q7::language_server {

bool ClientWatch::ClientAlive() {
  if (!processId_ || !alive_) return alive_;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastLook_ < std::chrono::seconds(1)) return true;
  lastLook_ = now;
  // Only ESRCH means gone: a process that may not be signalled fails with EPERM yet still runs.
  alive_ = !(kill(static_cast<pid_t>(*processId_), 0) != 0 && errno == ESRCH);
  return alive_;
}

}  // namespace q7::language_server
