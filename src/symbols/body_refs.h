#pragma once
#include <cstdint>

namespace q7 {

struct Context;
struct Symbol;

// After a routine's stored body was copied to copyStart in Code: fills in
// the address words whose subroutines are defined by now, and leaves the
// others waiting like any other address place.
void ResolveBodyAddresses(Context& ctx, const Symbol& routine, uint16_t copyStart);

}  // namespace q7
