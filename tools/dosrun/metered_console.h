#pragma once
#include <cstdint>

#include "dosrun/console.h"
#include "dosrun/watchdog.h"

namespace dosrun {

// The console as the program sees it: counts what the program writes to
// standard output and standard error and stops the run at the output
// limit, bounds the host's waits by the watchdog, and gives the watchdog
// back the time spent waiting for a person at a terminal.
class MeteredConsole : public Console {
 public:
  // An output limit of zero bytes means none.
  MeteredConsole(Console& host, Watchdog& watchdog, uint64_t outputLimit);
  ~MeteredConsole() override { host_.BoundWaits(nullptr); }
  MeteredConsole(const MeteredConsole&) = delete;
  MeteredConsole& operator=(const MeteredConsole&) = delete;

  std::optional<uint8_t> ReadByte() override;
  std::optional<uint8_t> PeekByte() override;
  bool InputReady() override { return host_.InputReady(); }
  size_t ReadBlock(std::span<uint8_t> buffer) override;
  void Write(Stream stream, std::span<const uint8_t> bytes) override;
  void Flush() override { host_.Flush(); }
  bool InputIsTerminal() const override { return host_.InputIsTerminal(); }
  bool OutputIsTerminal(Stream stream) const override { return host_.OutputIsTerminal(stream); }

 private:
  // Runs a read; a wait at a terminal does not count against the time limit.
  template <typename Read>
  auto Waiting(Read read);

  Console& host_;
  Watchdog& watchdog_;
  uint64_t outputLimit_;
  uint64_t written_ = 0;
};

}  // namespace dosrun
