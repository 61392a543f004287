// Emulation speed of the DOS runner: a program of nested counted loops,
// timed as a whole run, reported as executed instructions per second.
#include <cstdint>
#include <cstdio>

#include "bench_timing.h"
#include "dosrun/console.h"
#include "dosrun/run_program.h"

namespace {

class SilentConsole : public dosrun::Console {
 public:
  std::optional<uint8_t> ReadByte() override { return std::nullopt; }
  std::optional<uint8_t> PeekByte() override { return std::nullopt; }
  bool InputReady() override { return false; }
  size_t ReadBlock(std::span<uint8_t>) override { return 0; }
  void Write(dosrun::Stream, std::span<const uint8_t>) override {}
  bool InputIsTerminal() const override { return false; }
  bool OutputIsTerminal(dosrun::Stream) const override { return false; }
};

// mov dx, outer; l1: mov cx, 0FFFFh; l2: loop l2; dec dx; jnz l1; mov ax, 4C00h; int 21h
std::vector<uint8_t> LoopProgram(uint16_t outer) {
  return {0xBA, static_cast<uint8_t>(outer), static_cast<uint8_t>(outer >> 8),
          0xB9, 0xFF, 0xFF, 0xE2, 0xFE, 0x4A, 0x75, 0xF8, 0xB8, 0x00, 0x4C, 0xCD, 0x21};
}

}  // namespace

int main() {
  const uint16_t outer = 200;
  const double instructions = 1.0 + outer * (1.0 + 65535.0 + 2.0) + 2.0;
  dosrun::RunOptions options;
  options.image = LoopProgram(outer);
  options.instructionLimit = UINT64_MAX;
  SilentConsole console;
  double seconds = bench::MedianSeconds(5, [&] {
    dosrun::RunResult result = dosrun::RunProgram(options, console);
    if (result.reason != dosrun::StopReason::Exited) {
      std::fprintf(stderr, "bench program faulted: %s\n", result.FaultMessage().c_str());
      std::exit(1);
    }
  });
  std::printf("dosrun: %.0f instructions in %.3f s, %.1f million instructions/s\n", instructions, seconds,
              instructions / seconds / 1e6);
  return 0;
}
