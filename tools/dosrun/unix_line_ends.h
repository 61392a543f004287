#pragma once
#include <array>
#include <vector>

#include "dosrun/console.h"

namespace dosrun {

// The console of --lf: what the program writes to standard output and
// standard error reaches the host with each CR LF as LF, so that its output
// compares with text files made on Linux. A CR is held back until the next
// byte shows whether an LF follows, also across writes; reads, Flush and the
// end of the run let a held CR go. Input passes unchanged: a line read
// (function 0Ah) ends at a lone LF already, and a read of handle 0 gives a
// redirected file's bytes as DOS gives them.
class UnixLineEnds : public Console {
 public:
  explicit UnixLineEnds(Console& host) : host_(host) {}
  ~UnixLineEnds() override = default;
  UnixLineEnds(const UnixLineEnds&) = delete;
  UnixLineEnds& operator=(const UnixLineEnds&) = delete;

  std::optional<uint8_t> ReadByte() override;
  std::optional<uint8_t> PeekByte() override;
  bool InputReady() override { return host_.InputReady(); }
  size_t ReadBlock(std::span<uint8_t> buffer) override;
  void Write(Stream stream, std::span<const uint8_t> bytes) override;
  void Flush() override;
  void BoundWaits(const Watchdog* watchdog) override { host_.BoundWaits(watchdog); }
  bool InputIsTerminal() const override { return host_.InputIsTerminal(); }
  bool OutputIsTerminal(Stream stream) const override { return host_.OutputIsTerminal(stream); }

 private:
  void ReleaseHeldCarriageReturns();

  Console& host_;
  std::array<bool, 2> heldCarriageReturn_{};  // by stream
  std::vector<uint8_t> converted_;
};

}  // namespace dosrun
