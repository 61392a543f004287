#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "diagnostics/source_mark.h"

#include "parser/statements/block_stack.h"
#include "parser/target_kind.h"
#include "symbols/symbol_table.h"

namespace q7 {

// A frame is the parameters and the 2-byte return address, in 16 bits.
inline constexpr uint32_t kMaxParamBytes = 0xFFFF - 2;

// One counter of an open for loop.
struct CounterLevel {
  uint16_t Location = 0;
  bool IsParameter = false;
  uint16_t Label = 0;
  std::size_t Position = 0;  // 1 for the first counter of its for
};

// How many arguments a subroutine of the program takes (its parameters
// marked *), and where it is defined; the name tells a kept symbol reused
// for another name.
struct ArgumentCount {
  std::string Name;
  uint16_t Count = 0;
  SourceMark DefinedAt;
};

// An operand written right after a name not yet defined: it is loaded after
// the call. Told when the name turns out to be a subroutine that takes
// arguments, and forgotten otherwise.
struct ForwardArgument {
  std::string Name;
  SourceMark At;          // the operand
  std::string Suggested;  // the call written with it in parentheses
};

// A call in parentheses of a name not yet defined, with the number of
// arguments it gives; checked when the name's definition is read.
struct ForwardCallArguments {
  std::string Name;
  SourceMark At;  // the name
  uint16_t Given = 0;
};

enum class EntryHookKind : uint8_t { Nothing, VectorJump };

// The statement compiler's global state.
struct StatementState {
  TargetKind Target = TargetKind::Module;
  SymbolVisibility DefaultVisibility = kPublic;
  bool EndReached = false;
  std::unique_ptr<BlockFrame> BlockStack;
  // Closed frames kept for the next constructs to open, so a construct
  // does not allocate a frame and its lists each time; they hold nothing
  // on the heap meter while they wait.
  std::unique_ptr<BlockFrame> SpareBlocks;
  Symbol* CurrentSub = nullptr;
  uint16_t ExportChain = 0;
  EntryHookKind EntryHook = EntryHookKind::Nothing;
  uint16_t ParamBytes = 0;  // at most kMaxParamBytes
  uint16_t StaticBase = 0;
  bool StaticFrames = false;  // the frame model of the current subroutine
  std::vector<CounterLevel> CounterLevels;  // of the open for loops, innermost last
  // The library routine whose code range is still open after its ret, the
  // bytes of its parameters, and the patch position of the jump from its
  // last statement to the range's end (0: none yet).
  Symbol* OpenRoutine = nullptr;
  uint16_t OpenRoutineParamBytes = 0;
  uint16_t RangeSkip = 0;
  uint16_t UseDepth = 0;  // used source files being compiled in place
  std::unordered_map<const Symbol*, ArgumentCount> Arguments;  // of the subroutines with arguments
  std::vector<ForwardArgument> ForwardArguments;  // waiting for their names' definitions
  std::vector<ForwardCallArguments> ForwardCalls;  // waiting the same way
};

}  // namespace q7
