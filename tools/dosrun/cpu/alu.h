#pragma once
#include <cstdint>

#include "dosrun/cpu/cpu_state.h"

namespace dosrun::cpu {

// The eight operations of opcodes 00h-3Fh and group 80h-83h, in their
// encoding order.
enum class AluOp : uint8_t { Add, Or, Adc, Sbb, And, Sub, Xor, Cmp };

// Computes `a op b` at the width W (true: word), records the flags and
// returns the result, which CMP does not store.
template <AluOp op, bool W>
inline uint16_t Alu(CpuState& s, uint16_t a, uint16_t b) {
  uint32_t res = 0;
  switch (op) {
    case AluOp::Add: res = uint32_t{a} + b; s.SetResult(FlagSource::Add, W, a, b, res); break;
    case AluOp::Adc: res = uint32_t{a} + b + s.Cf(); s.SetResult(FlagSource::Add, W, a, b, res); break;
    case AluOp::Sub:
    case AluOp::Cmp: res = uint32_t{a} - b; s.SetResult(FlagSource::Sub, W, a, b, res); break;
    case AluOp::Sbb: res = uint32_t{a} - b - s.Cf(); s.SetResult(FlagSource::Sub, W, a, b, res); break;
    case AluOp::Or: res = a | b; s.SetResult(FlagSource::Logic, W, a, b, res); break;
    case AluOp::And: res = a & b; s.SetResult(FlagSource::Logic, W, a, b, res); break;
    case AluOp::Xor: res = a ^ b; s.SetResult(FlagSource::Logic, W, a, b, res); break;
  }
  return static_cast<uint16_t>(res);
}

}  // namespace dosrun::cpu
