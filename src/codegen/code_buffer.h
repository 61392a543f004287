#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/byte_sequences.h"
#include "codegen/code_layout.h"
#include "diagnostics/report.h"
#include "platform/heap_meter.h"
#include "scanner/options.h"

namespace q7 {

struct Symbol;

// A call of a routine that carries its own code, waiting for its copy.
struct LibraryCall {
  Symbol* Routine;
  uint16_t Size;     // the routine's code size at the time of the call
  uint16_t CallEnd;  // just past the call's placeholder displacement
};

// Where the code of a routine that carries its own code went: copied in
// place at a call, or placed once as a routine that its calls reach.
struct RoutineCopy {
  const Symbol* Routine;
  uint16_t Address;
  uint16_t Size;
  bool InPlace;
};

// Condition codes of the jump operations.
enum Condition : uint8_t {
  ccAlways = 0,
  ccEqual = 1,
  ccLess = 2,
  ccNotEqual = 3,
  ccGreater = 4,
  ccGreaterEqual = 5,
  ccLessEqual = 6,
};
inline constexpr uint8_t kConditionCount = 7;

// Told the address of every byte a code buffer stores.
class StoreObserver {
 public:
  virtual void ByteStored(uint16_t address) = 0;

 protected:
  ~StoreObserver() = default;
};

// Machine code addressed by its run-time addresses. Handlers append, jump,
// patch and link through these operations only; they never index the bytes.
class CodeBuffer {
 public:
  // The options are read as the code is emitted ($O, $3): directives
  // change them while the compile runs.
  CodeBuffer(const Options& options, HeapMeter& heap, const Reporter& report, uint16_t base, uint16_t limit);
  CodeBuffer(const CodeBuffer&) = delete;
  CodeBuffer& operator=(const CodeBuffer&) = delete;

  uint16_t Here() const { return current_; }
  uint16_t Base() const { return base_; }
  uint16_t Limit() const { return limit_; }

  // Inline: every byte of the image passes through here.
  [[gnu::always_inline]] void EmitByte(uint8_t b) {
    Store(b);
    peepState_ = kNothingRemembered;
  }
  // Low byte first; inline, as most instructions carry a word.
  [[gnu::always_inline]] void EmitWord(uint16_t w) {
    EmitByte(static_cast<uint8_t>(w & 0xFF));
    EmitByte(static_cast<uint8_t>(w >> 8));
  }
  // A named sequence such as seq::PopReturnAddress, its bytes ready made.
  [[gnu::always_inline]] void EmitHex(const seq::HexSequence& sequence) {
    for (std::size_t i = 0; i < sequence.Size(); ++i) EmitByte(sequence.Bytes()[i]);
  }
  // Hex digit pairs; one byte per pair.
  void EmitHex(std::string_view hexDigits) {
    // The texts are the emitter's own constants; a malformed one is a bug here.
    if (!seq::IsHexSequence(hexDigits)) MalformedHex();
    for (std::size_t i = 0; i < hexDigits.size(); i += 2) EmitByte(seq::HexPairValue(hexDigits, i));
  }
  // The characters, then a 0 byte.
  void EmitZString(std::string_view s);
  void EmitFill(uint8_t b, uint16_t count);
  void EmitBytes(const uint8_t* bytes, std::size_t count);
  // call rel16 to a known address.
  void EmitCallRel16(uint16_t target);
  // sub bp, n: the byte form for -127..127, else the word form.
  void EmitSubBp(int16_t n);
  // call rel16 whose displacement is patched later; returns the address
  // just past the displacement, the end that PatchRel16 takes.
  uint16_t EmitCallPlaceholder();
  // Stores an opcode through the push/pop peephole (option $O). Inline
  // where no push or pop was stored last, as is most often so: then there
  // is nothing to merge with.
  [[gnu::always_inline]] void EmitStackOp(uint8_t op) {
    if (peepState_ != kNothingRemembered && MergedWithRemembered(op)) return;
    Store(op);
    if (options_.O && (IsPush(op) || IsPop(op))) {
      peepState_ = IsPop(op) ? kPopRemembered : kPushRemembered;
      rememberedOp_ = op;
    } else {
      peepState_ = kNothingRemembered;
    }
  }
  [[gnu::always_inline]] void EmitPushAX() { EmitStackOp(op::PushAX); }
  [[gnu::always_inline]] void EmitPopAX() { EmitStackOp(op::PopAX); }
  // 0F for a conditional near jump, nothing for an unconditional one.
  void EmitJumpPrefix(Condition condition);

  // Addresses from Base to Here - 1 only.
  void PatchByte(uint16_t address, uint8_t b);
  void PatchWord(uint16_t address, uint16_t w);
  uint8_t ByteAt(uint16_t address) const;
  // The rel16 displacement that ends just before end gets target - end.
  void PatchRel16(uint16_t end, uint16_t target);
  // The word that ends just before end gets w.
  void PatchWordBefore(uint16_t end, uint16_t w) { PatchWord(static_cast<uint16_t>(end - 2), w); }

  // Records Here as a jump target: no push/pop pair merges across it.
  uint16_t MarkLabel();

  // The bytes from Base to Here.
  std::vector<uint8_t> Image() const;
  // The same bytes in place, valid until the buffer changes or goes.
  std::span<const uint8_t> View() const { return {bytes_.get(), static_cast<std::size_t>(current_ - base_)}; }

  // The buffer that collects the body of an inline definition made outside
  // a subroutine: addresses from 0, at most kInlineScratchLimit bytes.
  std::unique_ptr<CodeBuffer> InlineScratch() const;

  // Jumps (jumps.cpp). A forward jump returns its patch position, the
  // address just past its displacement, for ResolveJump.
  void EmitJumpTo(Condition condition, uint16_t target);
  void EmitTestJumpTo(Condition condition, uint16_t target);
  uint16_t EmitForwardJump(Condition condition);
  uint16_t EmitTestForwardJump(Condition condition);
  // Makes the forward jump land at Here, shortening it in place under $3.
  void ResolveJump(uint16_t patchPosition);

  // Routine linking (library_calls.cpp). AddLibraryCall follows a call
  // E8 00 00; FlushLibraryCalls places each routine once and patches calls.
  void AddLibraryCall(Symbol* routine, uint16_t size);
  void FlushLibraryCalls();
  // In a library every routine's range holds its own copies: after each
  // flush the placed routines carry their code again.
  void CopyRoutinesPerRange(bool perRange) { copiesPerRange_ = perRange; }
  std::size_t CallCount() const { return calls_.size(); }
  // Where routine copies went is kept only when asked for (for a link map
  // or a check of the copies): a program may place thousands of them.
  void KeepRoutineCopies() { keepCopies_ = true; }
  // Copies in place are noted by the caller that makes them.
  void NoteRoutineCopy(const RoutineCopy& copy) {
    if (keepCopies_) copies_.push_back(copy);
  }
  const std::vector<RoutineCopy>& RoutineCopies() const { return copies_; }

  // Told the address of every byte stored, for a listing of the source
  // lines with their bytes; nothing is told when none is set. The observer
  // outlives the buffer or is unset first.
  void SetStoreObserver(StoreObserver* observer) { storeObserver_ = observer; }

 private:
  enum PeepStates : uint8_t { kNothingRemembered = 0, kPopRemembered = 1, kPushRemembered = 2 };

  [[gnu::always_inline]] void Store(uint8_t b) {
    // Read once: the byte stored could alias it, and reading it back after
    // the store would wait for that store.
    const uint16_t at = current_;
    if (at == end_) Grow();
    bytes_[at - base_] = b;
    if (storeObserver_) storeObserver_->ByteStored(at);
    current_ = static_cast<uint16_t>(at + 1);
  }
  bool StoresAtOnce(std::size_t count) const;
  static bool IsPush(uint8_t op) { return op >= op::PushAX && op < op::PushAX + 8; }
  static bool IsPop(uint8_t op) { return op >= op::PopAX && op < op::PopAX + 8; }
  // The rewrite of the push or pop stored last and op into less; false,
  // with nothing changed, when they do not merge.
  bool MergedWithRemembered(uint8_t op);
  // Room for more code: twice the bytes held, up to the limit, where the
  // program is too big.
  void Grow();
  [[noreturn]] void TooBig() const;
  [[noreturn]] static void MalformedHex();
  std::size_t IndexOf(uint16_t address) const;
  void PlaceRoutineCopy(Symbol& routine, uint16_t size);

  const Options& options_;
  HeapMeter& heap_;
  const Reporter& report_;
  uint8_t rememberedOp_ = 0;
  uint16_t lastLabel_ = 0;
  uint16_t current_;
  std::vector<LibraryCall> calls_;  // oldest first; grows as needed
  std::vector<RoutineCopy> copies_;  // in the order they were made
  bool keepCopies_ = false;
  StoreObserver* storeObserver_ = nullptr;
  uint8_t peepState_ = kNothingRemembered;
  bool copiesPerRange_ = false;
  uint16_t base_;
  uint16_t limit_;
  // Base up to end_, which grows to Limit with the code: a small compile
  // allocates and frees a few KiB, not the whole segment.
  uint16_t end_;
  std::unique_ptr<uint8_t[]> bytes_;
  HeldBytes held_;              // counts the whole segment all the same
};

// The condition code whose near opcode is op; "unknown jump type" otherwise.
Condition NearJumpIndex(const Reporter& report, uint8_t op);
Condition InvertCondition(Condition condition);

}  // namespace q7
