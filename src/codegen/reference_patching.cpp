/*
 * Fills in addresses that were unknown when the code was emitted. A copied body either gets a
 * target's address at once or queues the place on that target, and the patch pass later writes the
 * queued places from the symbol's final Address.
 */
#include "codegen/reference_patching.h"

#include "codegen/code_buffer.h"
#include "symbols/forward_refs.h"
#include "symbols/symbol_table.h"

namespace q7 {

void PatchForwardReferences(CodeBuffer& code, const Symbol& symbol) {
  for (auto ref = symbol.Forwards.rbegin(); ref != symbol.Forwards.rend(); ++ref) {
    // Relative to the call's end: CallEnd 0x110 and Address 0x150 give 0x40.
    code.PatchRel16(ref->CallEnd, symbol.Address);
  }
  for (const AddressRef& ref : symbol.AddressRefs) code.PatchWord(ref.At, symbol.Address);
}

void PatchTouchedForwardReferences(CodeBuffer& code, SymbolTable& table) {
  table.ForEachUnsettledInTouchedBuckets([&code](const Symbol& s) { PatchForwardReferences(code, s); });
}

void ResolveBodyAddresses(CodeBuffer& code, const Symbol& routine, uint16_t copyStart) {
  for (const BodyAddressRef& ref : routine.BodyRefs) {
    uint16_t at = static_cast<uint16_t>(copyStart + ref.Offset);
    // Address 0 counts as not placed yet, and HasCode as still waiting for a copy.
    // PlaceRoutineCopy clears HasCode after this runs, so a routine's reference to itself is
    // queued too.
    if (ref.Target->Address != 0 && !ref.Target->HasCode) code.PatchWord(at, ref.Target->Address);
    else AddAddressRef(*ref.Target, at);
  }
}

}  // namespace q7
