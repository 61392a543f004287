#include "parser/expressions/string_pool.h"

#include "parser/context.h"

namespace q7 {

void AddStringFixup(Context& ctx, uint16_t address, std::string_view text, uint16_t base) {
  ctx.PendingStrings.push_back(StringFixup{address, base, std::make_unique<HeapString>(ctx.Heap, std::string(text))});
}

// Newest first: each placeholder receives the address of its own copy.
void FlushStrings(Context& ctx) {
  CodeBuffer& code = *ctx.Code;
  for (auto fixup = ctx.PendingStrings.rbegin(); fixup != ctx.PendingStrings.rend(); ++fixup) {
    code.PatchWordBefore(fixup->Address, static_cast<uint16_t>(code.Here() - fixup->Base));
    code.EmitZString(fixup->Text->str());
  }
  ctx.PendingStrings.clear();
}

}  // namespace q7
