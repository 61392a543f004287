/*
 * Connects the DOS program's console to the process's own descriptors, with queued input and
 * buffered output. Reads drain pending_ and call Fill only when it is empty; normal output
 * collects in outBuffer_ until Flush. Fill and WriteAll pass through AwaitReady before they touch
 * a descriptor, so that a watchdog's deadline can end a blocked wait with a RunStop.
 */
#include "dosrun/host_console.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "dosrun/run_stop.h"
#include "dosrun/watchdog.h"

namespace dosrun {
namespace {

// Tested after appending, so one large write may take the buffer past it before the flush.
constexpr size_t kOutBufferLimit = 1 << 16;

}  // namespace

HostConsole::HostConsole() : inputIsTerminal_(::isatty(0) == 1) {}

HostConsole::~HostConsole() {
  // An exception that left the destructor would terminate the process.
  try {
    Flush();
  } catch (const RunStop&) {
    // The run has ended and reported already; nothing is left to tell.
  }
}

void HostConsole::AwaitReady(int fd, short events) const {
  if (watchdog_ == nullptr || !watchdog_->Deadline()) return;
  if (fd == 0 && inputIsTerminal_) return;
  for (;;) {
    // Rounding up matters: with 0.4 ms left, rounding down would poll for 0 ms and report the time
    // limit too early.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*watchdog_->Deadline() -
                                                             Watchdog::Clock::now());
    pollfd waiting{fd, events, 0};
    // A passed deadline becomes 0, which still lets a ready descriptor through; a negative timeout
    // would make poll wait forever.
    int ready = ::poll(&waiting, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    if (ready > 0) return;
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return;  // let the read or write itself report the trouble
    throw RunStop(StopReason::TimeLimit, watchdog_->Message());
  }
}

// A bounded wait needs writes no larger than a pipe takes at once.
void HostConsole::WriteAll(int fd, const uint8_t* data, size_t size) const {
  const bool bounded = watchdog_ != nullptr && watchdog_->Deadline();
  while (size > 0) {
    AwaitReady(fd, POLLOUT);
    // Readiness promises room for PIPE_BUF bytes only, so a larger write to a pipe could block
    // beyond the deadline.
    ssize_t written = ::write(fd, data, bounded ? std::min<size_t>(size, PIPE_BUF) : size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno, so a full device is assumed.
      int error = written < 0 ? errno : ENOSPC;
      throw RunStop(StopReason::HostFailure,
                    std::string("cannot write to standard ") + (fd == 1 ? "output" : "error") +
                        ": " + std::strerror(error));
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

bool HostConsole::Fill() {
  if (inputEnded_) return false;
  if (inputIsTerminal_) Flush();
  uint8_t chunk[4096];
  for (;;) {
    AwaitReady(0, POLLIN);
    ssize_t got = ::read(0, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    // A read error counts as the end of input, and the end is remembered: later calls do not read
    // again.
    if (got <= 0) {
      inputEnded_ = true;
      return false;
    }
    pending_.insert(pending_.end(), chunk, chunk + got);
    return true;
  }
}

std::optional<uint8_t> HostConsole::ReadByte() {
  if (pending_.empty() && !Fill()) return std::nullopt;
  uint8_t byte = pending_.front();
  pending_.pop_front();
  return byte;
}

std::optional<uint8_t> HostConsole::PeekByte() {
  if (pending_.empty() && !Fill()) return std::nullopt;
  return pending_.front();
}

bool HostConsole::InputReady() {
  if (!pending_.empty()) return true;
  if (inputEnded_) return false;
  pollfd input{0, POLLIN, 0};
  // The end of input also makes poll report readiness, so Fill decides whether there are really
  // bytes; its read will not wait.
  if (::poll(&input, 1, 0) <= 0) return false;
  return Fill();
}

// Files and pipes are read until the buffer is full or the input ends, so a short count means the
// end there, while on a terminal it may just be a short line.
size_t HostConsole::ReadBlock(std::span<uint8_t> buffer) {
  size_t count = 0;
  while (count < buffer.size()) {
    if (pending_.empty()) {
      // A terminal hands over one line at a time; do not wait for more.
      if (inputIsTerminal_ && count > 0) break;
      if (!Fill()) break;
    }
    uint8_t byte = pending_.front();
    pending_.pop_front();
    buffer[count++] = byte;
    if (inputIsTerminal_ && byte == '\n') break;
  }
  return count;
}

void HostConsole::Write(Stream stream, std::span<const uint8_t> bytes) {
  if (stream == Stream::Err) {
    // Earlier normal output goes first, which keeps both streams in the order the program wrote
    // them.
    Flush();
    WriteAll(2, bytes.data(), bytes.size());
    return;
  }
  outBuffer_.insert(outBuffer_.end(), bytes.begin(), bytes.end());
  if (outBuffer_.size() >= kOutBufferLimit) Flush();
}

void HostConsole::Flush() {
  std::vector<uint8_t> pending;
  pending.swap(outBuffer_);  // a failed write is reported once, not again at the next flush
  WriteAll(1, pending.data(), pending.size());
}

bool HostConsole::OutputIsTerminal(Stream stream) const {
  return ::isatty(stream == Stream::Out ? 1 : 2) == 1;
}

}  // namespace dosrun
