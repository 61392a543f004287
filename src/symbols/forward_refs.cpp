#include "symbols/forward_refs.h"

#include "symbols/symbol_table.h"

namespace q7 {

// The records and a stored body live as long as their symbol; count them with it.
void UpdateHeldSize(Symbol& symbol) {
  symbol.held.Resize(Symbol::kMeteredSize + symbol.Forwards.size() * sizeof(ForwardRef) +
                     symbol.AddressRefs.size() * sizeof(AddressRef) + symbol.OwnedCode.size() +
                     symbol.BodyRefs.size() * BodyAddressRef::kMeteredSize);
}

void AddForwardRef(Symbol& symbol, uint16_t callEnd) {
  symbol.Forwards.push_back(ForwardRef{callEnd});
  UpdateHeldSize(symbol);
}

void AddAddressRef(Symbol& symbol, uint16_t at) {
  symbol.AddressRefs.push_back(AddressRef{at});
  UpdateHeldSize(symbol);
}

}  // namespace q7
