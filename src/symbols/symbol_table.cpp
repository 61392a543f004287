#include "symbols/symbol_table.h"

#include <algorithm>

#include "diagnostics/report.h"
#include "platform/short_string.h"

namespace q7 {

uint8_t HashName(std::string_view name) {
  unsigned value = name.empty() ? 0 : static_cast<uint8_t>(name.back());
  if (name.size() % 2 == 1) value <<= 1;
  value ^= static_cast<unsigned>(name.size());
  return static_cast<uint8_t>(value & 0xFF);
}

void Symbol::Renew(std::string name) {
  Ident.Assign(std::move(name));
  Kind = SymbolKind::Parameter;
  Priority = 0;
  ParamSize = 0;
  FrameOffset = 0;
  Visibility = kHidden;
  Forwards.clear();
  AddressRefs.clear();
  HasCode = false;
  Address = 0;
  CodeSize = 0;
  Default = 0;
  CodeBytes = nullptr;
  OwnedCode.clear();
  BodyRefs.clear();
  PendingAddressOf = nullptr;
  held.Resize(kMeteredSize);
}

void Symbol::Park() {
  Ident.Release();
  held.Resize(0);
}

SymbolTable::~SymbolTable() {
  // The whole table goes, so no name need leave the index one at a time;
  // chains are unlinked iteratively so that long ones do not recurse.
  for (std::unique_ptr<Symbol>& head : Buckets) {
    std::unique_ptr<Symbol> s = std::move(head);
    while (s) s = std::move(s->Chain);
  }
}

Symbol* SymbolTable::Define(std::string_view name, SymbolKind kind, uint16_t priority, SymbolVisibility visibility) {
  auto symbol = std::make_unique<Symbol>(heap_, std::string(name.substr(0, std::min(name.size(), kMaxStringLength))));
  symbol->Kind = kind;
  symbol->Priority = static_cast<uint8_t>(priority);
  if (visibility == kLibraryRoutine) {
    symbol->Visibility = kPublic;
    symbol->HasCode = true;
  } else {
    symbol->Visibility = visibility;
    symbol->HasCode = false;
  }
  uint8_t bucket = HashName(symbol->Ident.str());
  Namesakes& namesakes = byName_[symbol->Ident.str()];
  if (namesakes.Newest) namesakes.Older.push_back(namesakes.Newest);
  namesakes.Newest = symbol.get();
  unsettled_.push_back(symbol.get());
  symbol->Chain = std::move(Buckets[bucket]);
  Buckets[bucket] = std::move(symbol);
  TouchedBuckets.set(bucket);
  ++changes_;
  return Buckets[bucket].get();
}

Symbol* SymbolTable::Lookup(std::string_view name, SymbolVisibility seenFrom) const {
  // Names are stored cut to the string limit; look them up the same way.
  name = name.substr(0, std::min(name.size(), kMaxStringLength));
  auto found = byName_.find(name);
  if (found == byName_.end()) return nullptr;
  // Newest first, as in the bucket's chain.
  auto seen = [seenFrom](const Symbol* s) { return s->Visibility == seenFrom || s->Visibility == kPublic; };
  const Namesakes& namesakes = found->second;
  if (seen(namesakes.Newest)) return namesakes.Newest;
  for (auto s = namesakes.Older.rbegin(); s != namesakes.Older.rend(); ++s) {
    if (seen(*s)) return *s;
  }
  return nullptr;
}

void SymbolTable::NoteFirstUse(const Symbol* symbol, SourceMark mark) {
  if (firstUses_.emplace(symbol, std::move(mark)).second) firstUseOrder_.push_back(symbol);
}

void SymbolTable::CheckUnresolved() {
  bool anyUnresolved = std::any_of(unsettled_.begin(), unsettled_.end(),
                                   [](const Symbol* s) { return s->AwaitsAddress(); });
  if (!anyUnresolved) return;
  // A report that shows the source names the name used first in it; the
  // classic report names the first one in bucket order.
  if (report_.Options.ShowSource) {
    for (const Symbol* s : firstUseOrder_) {
      if (s->AwaitsAddress()) FatalAtMark(report_, "unknown identifier " + s->Ident.str(), firstUses_.at(s));
    }
  }
  for (const auto& head : Buckets) {
    for (Symbol* s = head.get(); s; s = s->Chain.get()) {
      if (!s->AwaitsAddress()) continue;
      auto firstUse = firstUses_.find(s);
      if (firstUse == firstUses_.end()) Fatal(report_, "unknown identifier " + s->Ident.str());
      FatalAtMark(report_, "unknown identifier " + s->Ident.str(), firstUse->second);
    }
  }
}

void SymbolTable::ResetLibraryVisibility() {
  for (std::size_t b = 0; b < Buckets.size(); ++b) {
    if (!TouchedBuckets.test(b)) continue;
    for (Symbol* s = Buckets[b].get(); s; s = s->Chain.get()) {
      if (s->Visibility == kPrivate) s->Visibility = kHidden;
    }
  }
  TouchedBuckets.reset();
  ++changes_;
}

void SymbolTable::Clear() {
  std::erase_if(unsettled_, [this](const Symbol* s) { return TouchedBuckets.test(HashName(s->Ident.str())); });
  for (std::size_t b = 0; b < Buckets.size(); ++b) {
    if (!TouchedBuckets.test(b)) continue;
    // A name's Symbols all share its bucket.
    for (const Symbol* s = Buckets[b].get(); s; s = s->Chain.get()) byName_.erase(s->Ident.str());
    // Unlink iteratively so long chains do not recurse in destructors.
    std::unique_ptr<Symbol> s = std::move(Buckets[b]);
    while (s) s = std::move(s->Chain);
  }
  TouchedBuckets.reset();
  ++changes_;
}

}  // namespace q7
