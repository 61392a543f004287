#include "symbols/forward_refs.h"

#include "driver/context.h"

namespace q7 {
// The records and a stored body live as long as their symbol; count them with it.
void UpdateHeldSize(Symbol& symbol) {
  symbol.held.Resize(sizeof(Symbol) + symbol.Forwards.size() * sizeof(ForwardRef) +
                     symbol.AddressRefs.size() * sizeof(AddressRef) + symbol.OwnedCode.size() +
                     symbol.BodyRefs.size() * sizeof(BodyAddressRef));
}

void AddForwardRef(Symbol& symbol, uint16_t callEnd) {
  symbol.Forwards.push_back(ForwardRef{callEnd});
  UpdateHeldSize(symbol);
}

void AddAddressRef(Symbol& symbol, uint16_t at) {
  symbol.AddressRefs.push_back(AddressRef{at});
  UpdateHeldSize(symbol);
}

void PatchForwardReferences(Context& ctx, const Symbol& symbol) {
  CodeBuffer& code = *ctx.Code;
  for (auto ref = symbol.Forwards.rbegin(); ref != symbol.Forwards.rend(); ++ref) {
    code.PatchWord(static_cast<uint16_t>(ref->CallEnd - 2), static_cast<uint16_t>(symbol.Address - ref->CallEnd));
  }
  for (const AddressRef& ref : symbol.AddressRefs) code.PatchWord(ref.At, symbol.Address);
}

void PatchTouchedForwardReferences(Context& ctx) {
  ctx.Symbols->ForEachUnsettledInTouchedBuckets([&ctx](const Symbol& s) { PatchForwardReferences(ctx, s); });
}

void ResolveBodyAddresses(Context& ctx, const Symbol& routine, uint16_t copyStart) {
  for (const BodyAddressRef& ref : routine.BodyRefs) {
    uint16_t at = static_cast<uint16_t>(copyStart + ref.Offset);
    if (ref.Target->Address != 0 && ref.Target->HasCode == 0) ctx.Code->PatchWord(at, ref.Target->Address);
    else AddAddressRef(*ref.Target, at);
  }
}

}  // namespace q7
