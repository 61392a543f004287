#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "statements/block_stack.h"

namespace q7 {

struct Symbol;

inline constexpr uint8_t kTargetModule = 0;
inline constexpr uint8_t kTargetLibrary = 1;

// One counter of an open for loop.
struct CounterLevel {
  uint16_t Location = 0;
  bool IsParameter = false;
  uint16_t Label = 0;
  uint16_t Position = 0;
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
  uint16_t ParamBytes = 0;
  uint16_t StaticBase = 0;
  bool StaticFrames = false;  // the frame model of the current subroutine
  std::vector<CounterLevel> CounterLevels;  // in use: ForDepth entries
  uint16_t ForDepth = 0;
  // The library routine whose code range is still open after its ret, the
  // bytes of its parameters, and the patch position of the jump from its
  // last statement to the range's end (0: none yet).
  Symbol* OpenRoutine = nullptr;
  uint16_t OpenRoutineParamBytes = 0;
  uint16_t RangeSkip = 0;
  uint16_t UseDepth = 0;  // used source files being compiled in place
};

}  // namespace q7
