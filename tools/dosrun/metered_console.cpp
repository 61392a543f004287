#include "dosrun/metered_console.h"

#include "dosrun/run_stop.h"

namespace dosrun {

MeteredConsole::MeteredConsole(Console& host, Watchdog& watchdog, uint64_t outputLimit)
    : host_(host), watchdog_(watchdog), outputLimit_(outputLimit) {
  host_.BoundWaits(&watchdog_);
}

// Input that is always ready, such as /dev/zero, never waits: the limit is
// asked before every read.
template <typename Read>
auto MeteredConsole::Waiting(Read read) {
  if (watchdog_.Expired()) throw RunStop(StopReason::TimeLimit, watchdog_.Message());
  if (!host_.InputIsTerminal()) return read();
  Watchdog::Clock::time_point start = Watchdog::Clock::now();
  auto result = read();
  watchdog_.Extend(Watchdog::Clock::now() - start);
  return result;
}

std::optional<uint8_t> MeteredConsole::ReadByte() {
  return Waiting([&] { return host_.ReadByte(); });
}

std::optional<uint8_t> MeteredConsole::PeekByte() {
  return Waiting([&] { return host_.PeekByte(); });
}

size_t MeteredConsole::ReadBlock(std::span<uint8_t> buffer) {
  return Waiting([&] { return host_.ReadBlock(buffer); });
}

// The write that would pass the limit is not made.
void MeteredConsole::Write(Stream stream, std::span<const uint8_t> bytes) {
  if (outputLimit_ != 0 && written_ + bytes.size() > outputLimit_) {
    host_.Flush();
    throw RunStop(StopReason::OutputLimit,
                  "output limit of " + std::to_string(outputLimit_) + " bytes reached");
  }
  written_ += bytes.size();
  host_.Write(stream, bytes);
}

}  // namespace dosrun
