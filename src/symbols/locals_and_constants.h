#pragma once
#include <cstdint>
#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/heap_string.h"
#include "scanner/token.h"
#include "symbols/symbol_table.h"

namespace q7 {

// The parameters of the subroutine being compiled, newest first.
class LocalList {
 public:
  explicit LocalList(HeapMeter& heap) : heap_(heap) {}
  ~LocalList();
  LocalList(const LocalList&) = delete;
  LocalList& operator=(const LocalList&) = delete;
  // A parameter at the frame offset.
  Symbol* Add(std::string_view name, SymbolKind kind, uint16_t frameOffset, SymbolVisibility visibility);
  // Inline: every name of an expression is looked for here first.
  Symbol* Find(std::string_view name) const {
    if (length_ > kWalkedLength) return FindIndexed(name);
    for (Symbol* s = First.get(); s; s = s->Chain.get()) {
      if (s->Ident == name) return s;
    }
    return nullptr;
  }
  void Clear();
  // Counts additions and clearings: what Find answered before still holds
  // while the count stays the same.
  uint64_t Changes() const { return changes_; }

  std::unique_ptr<Symbol> First;

 private:
  // A short list is walked; a long one is also indexed by name (the newest
  // entry of each), so that a subroutine of many parameters is not compiled
  // in time that grows with their square.
  static constexpr std::size_t kWalkedLength = 8;

  Symbol* FindIndexed(std::string_view name) const;

  HeapMeter& heap_;
  // The entries of subroutines already compiled, kept for the next ones
  // so a parameter does not allocate a Symbol each time.
  std::unique_ptr<Symbol> spare_;
  uint64_t changes_ = 0;
  std::size_t length_ = 0;
  std::unordered_map<std::string_view, Symbol*, WholeNameHash> byName_;
};

struct NamedConstant {
  static constexpr std::size_t kMeteredSize = 128;
  NamedConstant(HeapMeter& meter, std::string name, const Token& value)
      : Ident(meter, std::move(name)), Text(meter, value.Text.str()), Class(value.Class),
        KeywordIndex(value.KeywordIndex), Number(value.Number), held(meter, kMeteredSize) {}
  // The older constants go one at a time: however many, no recursion.
  ~NamedConstant() {
    while (Chain) Chain = std::move(Chain->Chain);
  }
  NamedConstant(const NamedConstant&) = delete;
  NamedConstant& operator=(const NamedConstant&) = delete;
  HeapString Ident;
  HeapString Text;
  TokenClass Class;
  Keyword KeywordIndex;
  uint16_t Number;
  std::unique_ptr<NamedConstant> Chain;  // the next older constant
  HeldBytes held;
};

// The named constants, newest first.
class ConstantList {
 public:
  explicit ConstantList(HeapMeter& heap) : heap_(heap) {}
  ConstantList(const ConstantList&) = delete;
  ConstantList& operator=(const ConstantList&) = delete;

  void Add(std::string name, const Token& value);
  // Replaces the token by the newest constant of its text, once; the
  // constant, or nothing when the token names none. Inline: every token of
  // an expression passes here, and most leave at once.
  const NamedConstant* Expand(Token& token) const {
    if (token.Text.size() < lengths_.size() && lengths_[token.Text.size()]) return ExpandNamed(token);
    return nullptr;
  }

 private:
  HeapMeter& heap_;
  std::unique_ptr<NamedConstant> newest_;
  // The newest constant of each name, so a token is not compared with them
  // all; the lengths of the names let most tokens pass without a look.
  std::unordered_map<std::string_view, const NamedConstant*, WholeNameHash> byName_;
  std::array<bool, kMaxStringLength + 1> lengths_{};

  const NamedConstant* ExpandNamed(Token& token) const;
};

}  // namespace q7
