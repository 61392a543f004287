#include "symbols/locals_and_constants.h"

#include "driver/context.h"

namespace q7 {

Symbol* LocalList::Add(std::string_view name, uint8_t kind, uint16_t value, uint8_t visibility) {
  auto entry = std::make_unique<Symbol>(ctx_.Heap, Capped(std::string(name)));
  entry->Kind = kind;
  entry->Value = value;
  entry->Visibility = visibility;
  entry->Chain = std::move(First);
  First = std::move(entry);
  return First.get();
}

Symbol* LocalList::Find(std::string_view name) const {
  for (Symbol* s = First.get(); s; s = s->Chain.get()) {
    if (s->Ident == name) return s;
  }
  return nullptr;
}

void LocalList::Clear() {
  // Unlink one entry at a time so a long list does not recurse.
  while (First) First = std::move(First->Chain);
}

void AddConstant(Context& ctx, std::string name, const Token& value) {
  auto constant = std::make_unique<NamedConstant>(ctx.Heap, Capped(std::move(name)), value);
  constant->Chain = std::move(ctx.Constants);
  ctx.Constants = std::move(constant);
  const std::string& ident = ctx.Constants->Ident.str();
  ctx.ConstantsByName.byName[ident] = ctx.Constants.get();
  ctx.ConstantsByName.lengths.set(ident.size());
}

void ExpandConstant(Context& ctx, Token& token) {
  const ConstantIndex& index = ctx.ConstantsByName;
  if (token.Text.size() >= index.lengths.size() || !index.lengths.test(token.Text.size())) return;
  auto found = index.byName.find(token.Text);
  if (found == index.byName.end()) return;
  const NamedConstant& c = *found->second;
  token.Text = c.Text.str();
  token.Class = c.Class;
  token.KeywordIndex = c.KeywordIndex;
  token.Number = c.Number;
}

}  // namespace q7
