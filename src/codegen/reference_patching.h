#pragma once
#include <cstdint>

namespace q7 {

class CodeBuffer;
class SymbolTable;
struct Symbol;

// Writes the symbol's address into every place recorded for it: each
// forward call gets its relative displacement, each address place the
// address itself. The records stay, so a later pass writes the same values.
void PatchForwardReferences(CodeBuffer& code, const Symbol& symbol);

// After a routine's stored body was copied to copyStart: fills in the
// address words whose subroutines are defined by now, and leaves the others
// waiting like any other address place.
void ResolveBodyAddresses(CodeBuffer& code, const Symbol& routine, uint16_t copyStart);

// Patches the symbols of the buckets that received names since the last
// library ended; a symbol patched once its address was final is not
// visited again (see SymbolTable::ForEachUnsettledInTouchedBuckets).
void PatchTouchedForwardReferences(CodeBuffer& code, SymbolTable& table);

}  // namespace q7
