#include "codegen/code_buffer.h"

#include <algorithm>
#include <stdexcept>

namespace q7 {
namespace {

// What a buffer holds at first; most programs and every routine fit.
constexpr std::size_t kFirstHeldBytes = 4096;

}  // namespace

CodeBuffer::CodeBuffer(const Options& options, HeapMeter& heap, const Reporter& report, uint16_t base,
                       uint16_t limit)
    : options_(options), heap_(heap), report_(report), current_(base), base_(base), limit_(limit),
      held_(heap, limit >= base ? static_cast<std::size_t>(limit - base) : 0) {
  if (limit < base) throw std::invalid_argument("code buffer limit below its base");
  // Left uncleared: only bytes below Here are ever read, and each was stored first.
  const std::size_t held = std::min<std::size_t>(limit - base, kFirstHeldBytes);
  end_ = static_cast<uint16_t>(base + held);
  bytes_ = std::unique_ptr<uint8_t[]>(new uint8_t[held]);
}

void CodeBuffer::Grow() {
  if (end_ == limit_) TooBig();
  const std::size_t held = std::min<std::size_t>(static_cast<std::size_t>(end_ - base_) * 2, limit_ - base_);
  auto bytes = std::unique_ptr<uint8_t[]>(new uint8_t[held]);
  std::copy_n(bytes_.get(), current_ - base_, bytes.get());
  bytes_ = std::move(bytes);
  end_ = static_cast<uint16_t>(base_ + held);
}

std::unique_ptr<CodeBuffer> CodeBuffer::InlineScratch() const {
  return std::make_unique<CodeBuffer>(options_, heap_, report_, 0, kInlineScratchLimit);
}

void CodeBuffer::TooBig() const { Fatal(report_, "code is too big"); }

void CodeBuffer::MalformedHex() { throw std::invalid_argument("malformed hex sequence"); }

void CodeBuffer::EmitZString(std::string_view s) {
  EmitBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  EmitByte(0);
}

// Bytes that fit, with nobody told of each, go in at once; otherwise one at
// a time, so the bytes before the limit and the observer's calls are the
// same either way.
bool CodeBuffer::StoresAtOnce(std::size_t count) const {
  return count <= static_cast<std::size_t>(end_ - current_) && !storeObserver_;
}

void CodeBuffer::EmitFill(uint8_t b, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) EmitByte(b);
}

void CodeBuffer::EmitBytes(const uint8_t* bytes, std::size_t count) {
  if (count != 0 && bytes == nullptr) throw std::invalid_argument("no bytes to emit");
  if (StoresAtOnce(count)) {
    std::copy_n(bytes, count, bytes_.get() + (current_ - base_));
    current_ = static_cast<uint16_t>(current_ + count);
    if (count != 0) peepState_ = kNothingRemembered;
    return;
  }
  for (std::size_t i = 0; i < count; ++i) EmitByte(bytes[i]);
}

void CodeBuffer::EmitCallRel16(uint16_t target) {
  EmitByte(op::CallRel16);
  EmitWord(static_cast<uint16_t>(target - (current_ + 2)));
}

void CodeBuffer::EmitSubBp(int16_t n) {
  if (FitsSignedByte(n)) {
    EmitHex(seq::SubBpImm8);
    EmitByte(static_cast<uint8_t>(n));
  } else {
    EmitHex(seq::SubBpImm16);
    EmitWord(static_cast<uint16_t>(n));
  }
}

uint16_t CodeBuffer::EmitCallPlaceholder() {
  EmitHex(seq::CallPlaceholder);
  return current_;
}

bool CodeBuffer::MergedWithRemembered(uint8_t op) {
  // Only the instruction stored last can be rewritten, and never when a
  // jump target lies between it and the new one.
  bool mayMerge = lastLabel_ != current_;
  if (mayMerge && peepState_ == kPopRemembered && op == rememberedOp_ - 8) {
    --current_;  // pop r; push r leaves the stack as it was
    peepState_ = kNothingRemembered;
    return true;
  }
  if (mayMerge && peepState_ == kPushRemembered) {
    if (op == rememberedOp_ + 8) {
      --current_;  // push r; pop r
      peepState_ = kNothingRemembered;
      return true;
    }
    if (IsPop(op)) {
      uint8_t source = rememberedOp_ - op::PushAX;
      uint8_t dest = op - op::PopAX;
      --current_;  // push s; pop d becomes mov d, s
      EmitByte(op::MovRegReg);
      EmitByte(static_cast<uint8_t>(0xC0 + 8 * dest + source));
      return true;
    }
  }
  return false;
}

void CodeBuffer::EmitJumpPrefix(Condition condition) {
  if (condition != ccAlways) EmitByte(op::NearJumpPrefix);
}

std::size_t CodeBuffer::IndexOf(uint16_t address) const {
  if (address < base_ || address >= current_) throw std::out_of_range("address outside the emitted code");
  return static_cast<std::size_t>(address - base_);
}

void CodeBuffer::PatchByte(uint16_t address, uint8_t b) { bytes_[IndexOf(address)] = b; }

void CodeBuffer::PatchWord(uint16_t address, uint16_t w) {
  std::size_t low = IndexOf(address);
  std::size_t high = IndexOf(static_cast<uint16_t>(address + 1));  // checked before either byte changes
  bytes_[low] = static_cast<uint8_t>(w & 0xFF);
  bytes_[high] = static_cast<uint8_t>(w >> 8);
}

void CodeBuffer::PatchRel16(uint16_t end, uint16_t target) {
  PatchWordBefore(end, static_cast<uint16_t>(target - end));
}

uint8_t CodeBuffer::ByteAt(uint16_t address) const { return bytes_[IndexOf(address)]; }

uint16_t CodeBuffer::MarkLabel() {
  lastLabel_ = current_;
  return current_;
}

std::vector<uint8_t> CodeBuffer::Image() const {
  return std::vector<uint8_t>(bytes_.get(), bytes_.get() + (current_ - base_));
}

}  // namespace q7
