#pragma once
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "diagnostics/report.h"
#include "platform/heap_string.h"
#include "scanner/keyword_list.h"

namespace q7 {

class Reporter;
struct Symbol;

// A name hashes to a byte: one bucket for each byte value.
inline constexpr std::size_t kBucketCount = 256;
uint8_t HashName(std::string_view name);

// A hash of a whole name for the indexes by name: every identifier of a
// source is looked up more than once, and most are short, which FNV-1a
// hashes quickest; long ones go to the library's hash.
struct WholeNameHash {
  std::size_t operator()(std::string_view name) const {
    if (name.size() > 16) return std::hash<std::string_view>{}(name);
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

// A call site whose displacement waits for its target: the address just past
// the 16-bit displacement of an E8 call.
struct ForwardRef {
  uint16_t CallEnd;
};

// A place that holds the absolute 16-bit address of a subroutine that was
// not yet defined when the place was emitted; patched with the forward calls.
struct AddressRef {
  uint16_t At;  // address of the word in Code
};

// A word of a stored code body that must hold the address of a subroutine
// that was not yet defined when the body was stored.
struct BodyAddressRef {
  static constexpr std::size_t kMeteredSize = 16;
  uint16_t Offset;  // of the word within the body
  Symbol* Target;
};

// Who sees a name: kHidden nobody (a library's private name once the
// library ends), kPrivate the source that defines it, kPublic everyone.
// kLibraryRoutine is only ever passed to Define: a public routine with code.
enum SymbolVisibility : uint8_t { kHidden = 0, kPrivate = 1, kPublic = 2, kLibraryRoutine = 3 };

// What a symbol names. A global carries the keyword that declares it (a
// compiled file counts as a module); a parameter its passing form.
enum class SymbolKind : uint8_t {
  Parameter = 0,             // a plain parameter
  ArgumentParameter = 0x21,  // "*": takes the value on the stack
  DefaultParameter = 0x25,   // "<default>": starts with the default
  Module = kwModule,
  Sub = kwSub,
  Var = kwVar,
};

struct Symbol {
  static constexpr std::size_t kMeteredSize = 200;
  Symbol(HeapMeter& meter, std::string name) : Ident(meter, std::move(name)), held(meter, kMeteredSize) {}

  HeapString Ident;
  SymbolKind Kind = SymbolKind::Parameter;
  // A subroutine's priority as an operator (1 unless given); 0 until a
  // definition gives it one.
  uint8_t Priority = 0;
  uint16_t ParamSize = 0;
  // A parameter's displacement in its frame, or the address of its slot in
  // a static frame.
  uint16_t FrameOffset = 0;
  SymbolVisibility Visibility = kHidden;
  std::vector<ForwardRef> Forwards;     // oldest first; walk backwards for newest first
  std::vector<AddressRef> AddressRefs;  // oldest first
  std::unique_ptr<Symbol> Chain;        // next Symbol of the same bucket
  // A routine that carries its own code (a library routine, an inline
  // definition) until a copy of it is placed.
  bool HasCode = false;
  // Where it lies: a subroutine's entry, a variable's bytes, the copy of a
  // routine that carries its own code once one is placed; 0 while unknown.
  uint16_t Address = 0;
  uint16_t CodeSize = 0;  // of the code a routine carries
  uint16_t Default = 0;   // a "<default>" parameter's value
  // (Fields of one meaning each, laid out in the room the two shared ones
  // left: the record the memory report counts keeps its size.)
  const uint8_t* CodeBytes = nullptr;  // not owned
  std::vector<uint8_t> OwnedCode;            // the body of an inline definition
  std::vector<BodyAddressRef> BodyRefs;      // address words in that body
  // A parameter whose default is the address of a subroutine not yet defined.
  Symbol* PendingAddressOf = nullptr;
  HeldBytes held;

  // Used before its definition: no code of its own and no address yet.
  bool AwaitsAddress() const { return !HasCode && Address == 0; }

  // A kept Symbol made as if new with the name: every field as its
  // initializer above has it, counted as a new one is.
  void Renew(std::string name);
  // Counts nothing while it is kept for Renew.
  void Park();
};

// The hashed table of global names, also used for compiled file names.
class SymbolTable {
 public:
  SymbolTable(HeapMeter& heap, const Reporter& report) : heap_(heap), report_(report) {}
  ~SymbolTable();
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  // A new Symbol of the name, newest of its namesakes; a subroutine gets the
  // priority, a compiled file or variable ignores it.
  Symbol* Define(std::string_view name, SymbolKind kind, uint16_t priority, SymbolVisibility visibility);
  // The newest symbol of the name that a source of the given default
  // visibility sees: its own names and the public ones.
  Symbol* Lookup(std::string_view name, SymbolVisibility seenFrom) const;
  void CheckUnresolved();
  void ResetLibraryVisibility();
  void Clear();
  // Counts the changes that can alter what Lookup finds (definitions,
  // visibility reset, clearing): an answer found before is still the
  // answer while the count stays the same.
  uint64_t Changes() const { return changes_; }
  // Visits each Symbol of a touched bucket whose references may still need
  // patching. One that has its final address (code of its own placed, an
  // address set) is visited once more and then no longer: no reference is
  // added to it later, so patching it again would write the same bytes.
  template <typename Visit>
  void ForEachUnsettledInTouchedBuckets(Visit visit);

  using BucketMarks = std::bitset<kBucketCount>;
  BucketMarks TouchedBuckets;
  std::array<std::unique_ptr<Symbol>, kBucketCount> Buckets;
  // Where a name that was still undefined was used first; an error about
  // it points there.
  void NoteFirstUse(const Symbol* symbol, SourceMark mark);

 private:
  HeapMeter& heap_;
  const Reporter& report_;
  uint64_t changes_ = 0;
  static bool Settled(const Symbol& s) { return !s.HasCode && s.Address != 0; }

  // Beside the buckets, whose order the reports follow: every name's
  // Symbols, so a lookup does not walk a long chain. Most names have one,
  // which is kept without a list of its own.
  struct Namesakes {
    Symbol* Newest = nullptr;
    std::vector<Symbol*> Older;  // oldest first
  };
  std::unordered_map<std::string_view, Namesakes, WholeNameHash> byName_;
  // The Symbols not yet known to be settled, oldest first; the only ones
  // that can be unresolved or wait for patching.
  std::vector<Symbol*> unsettled_;
  std::unordered_map<const Symbol*, SourceMark> firstUses_;
  std::vector<const Symbol*> firstUseOrder_;  // in the order of the source
};

template <typename Visit>
void SymbolTable::ForEachUnsettledInTouchedBuckets(Visit visit) {
  std::size_t kept = 0;
  for (Symbol* s : unsettled_) {
    bool touched = TouchedBuckets.test(HashName(s->Ident.str()));
    if (touched) visit(*s);
    if (!touched || !Settled(*s)) unsettled_[kept++] = s;
  }
  unsettled_.resize(kept);
}

}  // namespace q7
