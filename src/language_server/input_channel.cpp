/*
 * Reads and writes raw descriptors for the server, hiding interrupted calls and partial writes
 * from the callers.
 */
#include "language_server/input_channel.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace q7::language_server {

ReadOutcome DescriptorInput::Read(std::span<char> into, std::optional<std::chrono::milliseconds> wait) {
  for (;;) {
    pollfd ready{fd_, POLLIN, 0};
    // No wait given: as long as it takes.
    const int timeout = wait ? static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait->count())) : -1;
    const int polled = poll(&ready, 1, timeout);
    if (polled < 0) {
      if (errno == EINTR) continue;
      return {ReadOutcome::Closed};
    }
    if (polled == 0) return {ReadOutcome::TimedOut};
    const ssize_t got = read(fd_, into.data(), into.size());
    if (got < 0 && errno == EINTR) continue;
    // A hangup makes poll report the descriptor as ready, and read then gives 0, the end of the
    // input; a read error ends the channel the same way.
    if (got <= 0) return {ReadOutcome::Closed};
    return {ReadOutcome::Data, static_cast<size_t>(got)};
  }
}

bool DescriptorOutput::Write(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    // write may take fewer bytes than offered: 4 taken of 10 leave 6 for the next pass.
    bytes = bytes.subspan(static_cast<size_t>(put));
  }
  return true;
}

}  // namespace q7::language_server
