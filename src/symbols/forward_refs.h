#pragma once
#include <cstdint>

namespace q7 {

struct Symbol;

// Records a call E8 d16 whose displacement waits for the symbol's address;
// callEnd is the address just past the displacement.
void AddForwardRef(Symbol& symbol, uint16_t callEnd);
// Records a word in Code that must receive the symbol's absolute address.
void AddAddressRef(Symbol& symbol, uint16_t at);

// Counts what the symbol holds (records, a stored body) on the heap meter.
void UpdateHeldSize(Symbol& symbol);

}  // namespace q7
