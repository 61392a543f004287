// Linking of routines that carry their own code: each called routine is
// copied once, after the subroutine that first calls it, inside the frame
// entry and exit that a dynamic subroutine builds for itself.
#include <stdexcept>

#include "codegen/code_buffer.h"
#include "codegen/reference_patching.h"
#include "symbols/symbol_table.h"

namespace q7 {

void CodeBuffer::AddLibraryCall(Symbol* routine, uint16_t size) {
  if (routine == nullptr) throw std::invalid_argument("library call without a routine");
  calls_.push_back(LibraryCall{routine, size, current_});
}

// sub bp, n: the routine's parameters and its return-address slot.
void CodeBuffer::EmitFrameOpen(uint16_t frameBytes) {
  if (FitsSignedByte(frameBytes)) {
    EmitHex(seq::SubBpImm8);
    EmitByte(static_cast<uint8_t>(frameBytes));
  } else {
    EmitHex(seq::SubBpImm16);
    EmitWord(frameBytes);
  }
}

// add bp, n; the long form subtracts -n, as the subroutine exit does.
void CodeBuffer::EmitFrameClose(uint16_t frameBytes) {
  if (FitsSignedByte(frameBytes)) {
    EmitHex(seq::AddBpImm8);
    EmitByte(static_cast<uint8_t>(frameBytes));
  } else {
    EmitHex(seq::SubBpImm16);
    EmitWord(static_cast<uint16_t>(-frameBytes));
  }
}

void CodeBuffer::PlaceRoutineCopy(Symbol& routine, uint16_t size) {
  const uint16_t frameBytes = static_cast<uint16_t>(routine.ParamSize + 2);
  routine.Address = current_;
  EmitHex(seq::PopReturnAddress);  // the call's return address into [bp-2]
  EmitFrameOpen(frameBytes);
  const uint16_t bodyStart = current_;
  EmitBytes(routine.CodeBytes, size);
  ResolveBodyAddresses(*this, routine, bodyStart);
  EmitFrameClose(frameBytes);
  EmitHex(seq::JumpThroughReturnSlot);
  copies_.push_back(RoutineCopy{&routine, routine.Address, static_cast<uint16_t>(current_ - routine.Address), false});
  routine.HasCode = 0;  // from now on an ordinary subroutine at Address
}

void CodeBuffer::FlushLibraryCalls() {
  // Newest first, so a routine's copy follows the subroutine once and
  // every earlier call of it is patched to that copy.
  std::vector<LibraryCall> placed;
  while (!calls_.empty()) {
    const LibraryCall call = calls_.back();
    Symbol& routine = *call.Routine;
    if (routine.HasCode != 0) {
      PlaceRoutineCopy(routine, call.Size);
      placed.push_back(call);
    }
    PatchRel16(call.CallEnd, routine.Address);
    calls_.pop_back();
  }
  if (!copiesPerRange_) return;
  for (const LibraryCall& call : placed) {
    call.Routine->HasCode = 1;
    call.Routine->Address = call.Size;
  }
}

}  // namespace q7
