/*
 * Patches each address word of a copied body whose target has its final address, and queues the
 * others on their targets.
 */
#include "symbols/body_refs.h"

#include "driver/context.h"
#include "symbols/forward_refs.h"

namespace q7 {

void ResolveBodyAddresses(Context& ctx, const Symbol& routine, uint16_t copyStart) {
  for (const BodyAddressRef& ref : routine.BodyRefs) {
    // Offset 3 in a copy at 0x200 gives 0x203.
    uint16_t at = static_cast<uint16_t>(copyStart + ref.Offset);
    if (ref.Target->Address != 0 && ref.Target->HasCode == 0) ctx.Code->PatchWord(at, ref.Target->Address);
    else AddAddressRef(*ref.Target, at);
  }
}

}  // namespace q7
