#pragma once

namespace q7 {

struct Context;
struct Symbol;

// Patches every call and address place that waits for the symbol.
void PatchForwardReferences(Context& ctx, const Symbol& symbol);
// The same for every symbol of the touched buckets, buckets in order.
void PatchTouchedForwardReferences(Context& ctx);

}  // namespace q7
