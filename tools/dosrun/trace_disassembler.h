#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace dosrun {

// The text of one instruction for the trace. Each host has its own
// (hosts/HOST/trace_disassembler.cpp).
class TraceDisassembler {
 public:
  struct Decoded {
    std::string text;   // "mov ax, 1"; "(bad)" for no instruction
    size_t length = 1;  // bytes the instruction takes
  };

  // Throws std::runtime_error when there is no disassembler to start.
  static std::unique_ptr<TraceDisassembler> Start();
  virtual ~TraceDisassembler() = default;

  // The instruction at the start of `bytes`, at offset `ip` of its segment.
  virtual Decoded Decode(std::span<const uint8_t> bytes, uint16_t ip) const = 0;
};

}  // namespace dosrun
