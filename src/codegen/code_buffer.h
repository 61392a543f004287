#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/heap_meter.h"

namespace q7 {

struct Context;
struct Symbol;

// A call of a routine that carries its own code, waiting for its copy.
struct LibraryCall {
  Symbol* Routine;
  uint16_t Size;
  uint16_t CallEnd;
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

// Machine code addressed by its run-time addresses. Handlers append and
// patch through these operations only; they never index the bytes.
class CodeBuffer {
 public:
  CodeBuffer(Context& ctx, uint16_t base, uint16_t limit);
  virtual ~CodeBuffer() = default;
  CodeBuffer(const CodeBuffer&) = delete;
  CodeBuffer& operator=(const CodeBuffer&) = delete;

  uint16_t Here() const { return Current; }
  void EmitByte(uint8_t b);
  void EmitWord(uint16_t w);
  void EmitHex(std::string_view hexDigits);
  void EmitZString(std::string_view s);
  void EmitFill(uint8_t b, uint16_t count);
  void EmitBytes(const uint8_t* bytes, std::size_t count);
  void EmitStackOp(uint8_t op);
  void EmitPushAX() { EmitStackOp(0x50); }
  void EmitPopAX() { EmitStackOp(0x58); }
  void EmitJumpPrefix(uint8_t condition);
  void PatchByte(uint16_t address, uint8_t b);
  void PatchWord(uint16_t address, uint16_t w);
  uint8_t ByteAt(uint16_t address) const;
  uint16_t MarkLabel();
  // The bytes from Base to Here.
  std::vector<uint8_t> Image() const;
  // Writes the image atomically; false when the file cannot be written.
  bool WriteToFile(const std::string& name) const;

  // Jumps (jumps.cpp).
  void EmitJumpTo(uint8_t condition, uint16_t target);
  void EmitTestJumpTo(uint8_t condition, uint16_t target);
  uint16_t EmitForwardJump(uint8_t condition);
  uint16_t EmitTestForwardJump(uint8_t condition);
  void ResolveJump(uint16_t patchPosition);

  // Routine linking (library_calls.cpp).
  void AddLibraryCall(Symbol* routine, uint16_t size);
  void FlushLibraryCalls();

  uint8_t RememberedOp = 0;
  uint16_t LastLabel = 0;
  uint16_t Current;
  std::vector<LibraryCall> Calls;
  uint8_t PeepState = 0;
  uint16_t Base;
  uint16_t Limit;

 private:
  void Store(uint8_t b);
  Context& ctx_;
  std::vector<uint8_t> bytes_;
  HeldBytes held_;
};

uint8_t NearJumpIndex(Context& ctx, uint8_t op);
uint8_t InvertCondition(uint8_t condition);

}  // namespace q7
