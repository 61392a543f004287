/*
 * Keeps parameters and named constants as owning chains, newest first, each with a hash index
 * whose keys view the entries' own Ident strings. Clear moves parameters to a spare chain, which
 * Add draws on before it allocates. Constants stay until their list is destroyed, so their index
 * keys and pointers hold.
 */
#include "symbols/locals_and_constants.h"


namespace q7 {

LocalList::~LocalList() {
  Clear();
  // One at a time, as in Clear.
  while (spare_) spare_ = std::move(spare_->Chain);
}

Symbol* LocalList::Add(std::string_view name, SymbolKind kind, uint16_t frameOffset, SymbolVisibility visibility) {
  std::unique_ptr<Symbol> entry;
  if (spare_) {
    entry = std::move(spare_);
    // Detach the rest of the spare chain before the entry's Chain is reused below.
    spare_ = std::move(entry->Chain);
    entry->Renew(Capped(std::string(name)));
  } else {
    entry = std::make_unique<Symbol>(heap_, Capped(std::string(name)));
  }
  entry->Kind = kind;
  entry->FrameOffset = frameOffset;
  entry->Visibility = visibility;
  entry->Chain = std::move(First);
  First = std::move(entry);
  ++changes_;
  ++length_;
  if (length_ > kWalkedLength) {
    // The ninth entry builds the index from the whole chain; later ones only add themselves.
    if (byName_.empty()) {
      // Newest first: the first entry of a name is the one a lookup finds.
      for (Symbol* s = First.get(); s; s = s->Chain.get()) byName_.emplace(s->Ident.str(), s);
    } else {
      // Assignment, not emplace: a repeated name must now lead to the newest entry.
      byName_[First->Ident.str()] = First.get();
    }
  }
  return First.get();
}

Symbol* LocalList::FindIndexed(std::string_view name) const {
  auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second;
}

void LocalList::Clear() {
  // Goes first: its keys view the names that Park releases below.
  byName_.clear();
  length_ = 0;
  // One entry at a time, so a long list does not recurse.
  while (First) {
    std::unique_ptr<Symbol> entry = std::move(First);
    First = std::move(entry->Chain);
    entry->Park();
    entry->Chain = std::move(spare_);
    spare_ = std::move(entry);
  }
  ++changes_;
}

void ConstantList::Add(std::string name, const Token& value) {
  auto constant = std::make_unique<NamedConstant>(heap_, Capped(std::move(name)), value);
  constant->Chain = std::move(newest_);
  newest_ = std::move(constant);
  const std::string& ident = newest_->Ident.str();
  byName_[ident] = newest_.get();
  lengths_[ident.size()] = true;
}

const NamedConstant* ConstantList::ExpandNamed(Token& token) const {
  auto found = byName_.find(token.Text);
  if (found == byName_.end()) return nullptr;
  const NamedConstant& c = *found->second;
  token.Text = c.Text.str();
  token.Class = c.Class;
  token.KeywordIndex = c.KeywordIndex;
  token.Number = c.Number;
  return &c;
}

}  // namespace q7
