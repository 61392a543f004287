#pragma once
#include <deque>
#include <vector>

#include "dosrun/console.h"

namespace dosrun {

// The runner's own stdin, stdout and stderr (file descriptors 0, 1, 2).
// Standard output is buffered and flushed before any wait for terminal
// input, before writes to stderr, and at the end. A write the host refuses
// (a full device, a closed pipe) stops the run as a host failure.
class HostConsole : public Console {
 public:
  HostConsole();
  ~HostConsole() override;

  std::optional<uint8_t> ReadByte() override;
  std::optional<uint8_t> PeekByte() override;
  bool InputReady() override;
  size_t ReadBlock(std::span<uint8_t> buffer) override;
  void Write(Stream stream, std::span<const uint8_t> bytes) override;
  void Flush() override;
  void BoundWaits(const Watchdog* watchdog) override { watchdog_ = watchdog; }
  bool InputIsTerminal() const override { return inputIsTerminal_; }
  bool OutputIsTerminal(Stream stream) const override;

 private:
  // Reads more input into pending_; false at the end of input.
  bool Fill();
  // Waits until the descriptor is ready for `events`, at most until the
  // watchdog's deadline; a terminal's input is waited for without bound.
  void AwaitReady(int fd, short events) const;
  void WriteAll(int fd, const uint8_t* data, size_t size) const;

  bool inputIsTerminal_;
  bool inputEnded_ = false;
  const Watchdog* watchdog_ = nullptr;
  std::deque<uint8_t> pending_;
  std::vector<uint8_t> outBuffer_;
};

}  // namespace dosrun
