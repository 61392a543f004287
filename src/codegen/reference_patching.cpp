#include "codegen/reference_patching.h"

#include "codegen/code_buffer.h"
#include "symbols/forward_refs.h"
#include "symbols/symbol_table.h"

namespace q7 {

void PatchForwardReferences(CodeBuffer& code, const Symbol& symbol) {
  for (auto ref = symbol.Forwards.rbegin(); ref != symbol.Forwards.rend(); ++ref) {
    code.PatchRel16(ref->CallEnd, symbol.Address);
  }
  for (const AddressRef& ref : symbol.AddressRefs) code.PatchWord(ref.At, symbol.Address);
}

void PatchTouchedForwardReferences(CodeBuffer& code, const SymbolTable& table) {
  for (std::size_t bucket = 0; bucket < table.Buckets.size(); ++bucket) {
    if (!table.TouchedBuckets.test(bucket)) continue;
    for (const Symbol* s = table.Buckets[bucket].get(); s; s = s->Chain.get()) PatchForwardReferences(code, *s);
  }
}

void ResolveBodyAddresses(CodeBuffer& code, const Symbol& routine, uint16_t copyStart) {
  for (const BodyAddressRef& ref : routine.BodyRefs) {
    uint16_t at = static_cast<uint16_t>(copyStart + ref.Offset);
    if (ref.Target->Address != 0 && ref.Target->HasCode == 0) code.PatchWord(at, ref.Target->Address);
    else AddAddressRef(*ref.Target, at);
  }
}

}  // namespace q7
