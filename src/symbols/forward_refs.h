#pragma once
#include <cstdint>

namespace q7 {

struct Context;
struct Symbol;

// Records a call E8 d16 whose displacement waits for the symbol's address;
// callEnd is the address just past the displacement.
void AddForwardRef(Symbol& symbol, uint16_t callEnd);
// Records a word in Code that must receive the symbol's absolute address.
void AddAddressRef(Symbol& symbol, uint16_t at);

// Counts what the symbol holds (records, a stored body) on the heap meter.
void UpdateHeldSize(Symbol& symbol);

// Writes the symbol's address into every place recorded for it: each
// forward call gets its relative displacement, each address place the
// address itself. The records stay, so a later pass writes the same values.
void PatchForwardReferences(Context& ctx, const Symbol& symbol);

// After a routine's stored body was copied to copyStart in Code: fills in
// the address words whose subroutines are defined by now, and leaves the
// others waiting like any other address place.
void ResolveBodyAddresses(Context& ctx, const Symbol& routine, uint16_t copyStart);

// Patches the symbols of the buckets of ctx.Symbols that received names
// since the last library ended, buckets in order 0 to 255.
void PatchTouchedForwardReferences(Context& ctx);

}  // namespace q7
