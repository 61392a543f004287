#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "statements/block_stack.h"

namespace q7 {

struct Symbol;

inline constexpr uint8_t kTargetModule = 0;
inline constexpr uint8_t kTargetLibrary = 1;

// A frame is the parameters and the 2-byte return address, in 16 bits.
inline constexpr uint32_t kMaxParamBytes = 0xFFFF - 2;

// One counter of an open for loop.
struct CounterLevel {
  uint16_t Location = 0;
  bool IsParameter = false;
  uint16_t Label = 0;
  std::size_t Position = 0;  // 1 for the first counter of its for
};

enum class EntryHookKind : uint8_t { Nothing, VectorJump };

// The statement compiler's global state.
struct StatementState {
  uint8_t TargetKind = kTargetModule;
  uint8_t DefaultVisibility = 2;
  bool EndReached = false;
  std::unique_ptr<BlockFrame> BlockStack;
  Symbol* CurrentSub = nullptr;
  uint16_t ExportChain = 0;
  EntryHookKind EntryHook = EntryHookKind::Nothing;
  uint16_t ParamBytes = 0;  // at most kMaxParamBytes
  uint16_t StaticBase = 0;
  bool StaticFrames = false;  // the frame model of the current subroutine
  std::vector<CounterLevel> CounterLevels;  // in use: ForDepth entries
  std::size_t ForDepth = 0;
};

}  // namespace q7
