#pragma once
#include <deque>
#include <vector>

#include "dosrun/console.h"

namespace dosrun {

// The runner's own stdin, stdout and stderr (file descriptors 0, 1, 2).
// Standard output is buffered and flushed before any wait for terminal
// input, before writes to stderr, and at the end.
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
  bool InputIsTerminal() const override { return inputIsTerminal_; }
  bool OutputIsTerminal(Stream stream) const override;

 private:
  // Reads more input into pending_; false at the end of input.
  bool Fill();

  bool inputIsTerminal_;
  bool inputEnded_ = false;
  std::deque<uint8_t> pending_;
  std::vector<uint8_t> outBuffer_;
};

}  // namespace dosrun
