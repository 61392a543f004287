#pragma once
#include <cstdint>
#include <bitset>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/heap_string.h"
#include "scanner/token.h"
#include "symbols/symbol_table.h"

namespace q7 {

struct Context;

inline constexpr uint8_t ArgumentParam = 0x21;     // "*" parameter
inline constexpr uint8_t InitialisedParam = 0x25;  // "<default>" parameter

// The parameters of the subroutine being compiled, newest first.
class LocalList {
 public:
  explicit LocalList(Context& ctx) : ctx_(ctx) {}
  virtual ~LocalList() { Clear(); }
  Symbol* Add(std::string_view name, uint8_t kind, uint16_t value, uint8_t visibility);
  Symbol* Find(std::string_view name) const;
  void Clear();

  std::unique_ptr<Symbol> First;

 private:
  Context& ctx_;
};

struct NamedConstant {
  NamedConstant(HeapMeter& meter, std::string name, const Token& value)
      : Ident(meter, std::move(name)), Text(meter, value.Text), Class(value.Class),
        KeywordIndex(value.KeywordIndex), Number(value.Number), held(meter, sizeof(NamedConstant)) {}
  // The older constants go one at a time: however many, no recursion.
  ~NamedConstant() {
    while (Chain) Chain = std::move(Chain->Chain);
  }
  NamedConstant(const NamedConstant&) = delete;
  NamedConstant& operator=(const NamedConstant&) = delete;
  HeapString Ident;
  HeapString Text;
  TokenClass Class;
  uint8_t KeywordIndex;
  uint16_t Number;
  std::unique_ptr<NamedConstant> Chain;  // the next older constant
  HeldBytes held;
};

// The newest constant of each name, so a token is not compared with them
// all; the lengths of the names let most tokens pass without a look.
struct ConstantIndex {
  std::unordered_map<std::string_view, const NamedConstant*, WholeNameHash> byName;
  std::bitset<kMaxStringLength + 1> lengths;
};

// Puts a constant first in ctx.Constants.
void AddConstant(Context& ctx, std::string name, const Token& value);
// Replaces the token by the newest constant of its text, once.
void ExpandConstant(Context& ctx, Token& token);

}  // namespace q7
