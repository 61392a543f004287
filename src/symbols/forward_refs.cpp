#include "symbols/forward_refs.h"

#include "driver/context.h"

namespace q7 {

void PatchForwardReferences(Context& ctx, const Symbol& symbol) {
  for (auto ref = symbol.Forwards.rbegin(); ref != symbol.Forwards.rend(); ++ref) {
    ctx.Code->PatchWord(static_cast<uint16_t>(ref->CallEnd - 2), static_cast<uint16_t>(symbol.Address - ref->CallEnd));
  }
  for (const AddressRef& ref : symbol.AddressRefs) ctx.Code->PatchWord(ref.At, symbol.Address);
}

void PatchTouchedForwardReferences(Context& ctx) {
  SymbolTable& table = *ctx.Symbols;
  for (std::size_t b = 0; b < table.Buckets.size(); ++b) {
    if (!table.TouchedBuckets.test(b)) continue;
    for (const Symbol* s = table.Buckets[b].get(); s; s = s->Chain.get()) PatchForwardReferences(ctx, *s);
  }
}

}  // namespace q7
