// Linking of routines that carry their own code: each called routine is
// copied once, after the subroutine that first calls it, inside the frame
// entry and exit that a dynamic subroutine builds for itself.
#include <stdexcept>

#include "codegen/code_buffer.h"
#include "codegen/reference_patching.h"
#include "codegen/routine_frame.h"
#include "symbols/symbol_table.h"

namespace q7 {

void CodeBuffer::AddLibraryCall(Symbol* routine, uint16_t size) {
  if (routine == nullptr) throw std::invalid_argument("library call without a routine");
  calls_.push_back(LibraryCall{routine, size, current_});
}

void CodeBuffer::PlaceRoutineCopy(Symbol& routine, uint16_t size) {
  const uint16_t frameBytes = routine_frame::FrameSize(routine.ParamSize);
  routine.Address = current_;
  const std::vector<uint8_t> entry = routine_frame::Entry(frameBytes);
  EmitBytes(entry.data(), entry.size());
  const uint16_t bodyStart = current_;
  EmitBytes(routine.CodeBytes, size);
  ResolveBodyAddresses(*this, routine, bodyStart);
  const std::vector<uint8_t> exit = routine_frame::Exit(frameBytes);
  EmitBytes(exit.data(), exit.size());
  NoteRoutineCopy(RoutineCopy{&routine, routine.Address, static_cast<uint16_t>(current_ - routine.Address), false});
  routine.HasCode = false;  // from now on an ordinary subroutine at Address
}

void CodeBuffer::FlushLibraryCalls() {
  // Newest first, so a routine's copy follows the subroutine once and
  // every earlier call of it is patched to that copy.
  std::vector<LibraryCall> placed;
  while (!calls_.empty()) {
    const LibraryCall call = calls_.back();
    Symbol& routine = *call.Routine;
    if (routine.HasCode) {
      PlaceRoutineCopy(routine, call.Size);
      placed.push_back(call);
    }
    PatchRel16(call.CallEnd, routine.Address);
    calls_.pop_back();
  }
  if (!copiesPerRange_) return;
  // Each range gets its own copy: the routine carries its code again.
  for (const LibraryCall& call : placed) call.Routine->HasCode = true;
}

}  // namespace q7
