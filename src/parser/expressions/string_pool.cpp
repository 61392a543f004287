/*
 * Keeps string literals whose addresses are unknown until their text is placed, then emits each
 * one at the end of the code and patches the word waiting for it.
 */
#include "parser/expressions/string_pool.h"

#include "parser/context.h"

namespace q7 {

void PendingStringList::Add(uint16_t address, uint16_t base, std::string_view text) {
  StringFixup fixup{address, base};
  fixup.TextStart = static_cast<uint32_t>(texts_.size());
  fixup.TextSize = static_cast<uint32_t>(text.size());
  texts_.append(text);
  fixups_.push_back(fixup);
  heldBytes_ += text.size() + 1;
  held_.Resize(heldBytes_);
}

void PendingStringList::clear() {
  fixups_.clear();
  texts_.clear();
  heldBytes_ = 0;
  held_.Resize(0);
}

void AddStringFixup(Context& ctx, uint16_t address, std::string_view text, uint16_t base) {
  ctx.PendingStrings.Add(address, base, text);
}

// Newest first: each placeholder receives the address of its own copy.
void FlushStrings(Context& ctx) {
  CodeBuffer& code = *ctx.Code;
  PendingStringList& pending = ctx.PendingStrings;
  for (std::size_t i = pending.size(); i-- > 0;) {
    const StringFixup& fixup = pending[i];
    // Patched before the text is emitted, while Here is still where this string will start. With
    // Here at 0x250, a Base of 0 gives 0x250 and a Base of 0x240 gives 0x10.
    code.PatchWordBefore(fixup.Address, static_cast<uint16_t>(code.Here() - fixup.Base));
    code.EmitZString(pending.TextOf(fixup));
  }
  pending.clear();
}

}  // namespace q7
