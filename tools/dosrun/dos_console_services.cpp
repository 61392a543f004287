#include "dosrun/dos_services.h"
#include "dosrun/memory_layout.h"

namespace dosrun {
namespace {

constexpr uint8_t kEndOfFile = 0x1A;  // what a character read gives at the end of input
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kBell = 0x07;
constexpr uint32_t kSegmentSize = 0x10000;

}  // namespace

std::optional<uint8_t> DosServices::TakeInputByte() {
  lineEndedWithCr_ = false;
  return console_.ReadByte();
}

// 01h, 07h, 08h: one input byte in AL.
void DosServices::ReadCharacter() {
  machine_.SetLow(Reg::AX, TakeInputByte().value_or(kEndOfFile));
}

// 06h: DL=FFh takes an input byte if one is ready (ZF clear) or reports
// none (ZF set, AL=0); any other DL is written.
void DosServices::DirectConsole(InterruptFrame& frame) {
  uint8_t dl = machine_.Low(Reg::DX);
  if (dl != 0xFF) {
    console_.WriteByte(Stream::Out, dl);
    machine_.SetLow(Reg::AX, dl);
    return;
  }
  bool ready = console_.InputReady();
  machine_.SetLow(Reg::AX, ready ? TakeInputByte().value_or(kEndOfFile) : 0);
  frame.SetFlag(kZeroFlag, !ready);
}

// 09h: the string at DS:DX up to its "$".
void DosServices::WriteDollarString() {
  const uint16_t ds = machine_.Get(Reg::DS);
  const uint16_t dx = machine_.Get(Reg::DX);
  std::vector<uint8_t> text;
  for (uint32_t i = 0; i < kSegmentSize; ++i) {
    uint8_t c = machine_.ReadByte(Linear(ds, static_cast<uint16_t>(dx + i)));
    if (c == '$') break;
    text.push_back(c);
  }
  console_.Write(Stream::Out, text);
  machine_.SetLow(Reg::AX, '$');
}

// 0Ah: a line into the buffer at DS:DX (byte 0 its size, byte 1 the count
// read, then the characters and the CR). Like DOS it echoes what it takes,
// unless a terminal has echoed it already; a backspace removes the last
// character, a full buffer rings the bell. A CR ends the line, and so does a
// lone LF, so that host text files work; the end of input ends it too.
void DosServices::BufferedInput() {
  const uint32_t buffer = Linear(machine_.Get(Reg::DS), machine_.Get(Reg::DX));
  const uint8_t capacity = machine_.ReadByte(buffer);
  if (capacity == 0) return;
  const bool echo = !console_.InputIsTerminal();
  const bool skipLineFeed = lineEndedWithCr_;
  lineEndedWithCr_ = false;
  uint8_t count = 0;
  bool first = true;
  for (;;) {
    std::optional<uint8_t> c = console_.ReadByte();
    if (!c) break;
    if (*c == kLineFeed && first && skipLineFeed) {
      first = false;
      continue;
    }
    first = false;
    if (*c == kCarriageReturn || *c == kLineFeed) {
      if (echo) console_.WriteByte(Stream::Out, kCarriageReturn);
      lineEndedWithCr_ = *c == kCarriageReturn;
      break;
    }
    if (*c == kBackspace) {
      if (count > 0) {
        if (echo) console_.Write(Stream::Out, std::vector<uint8_t>{kBackspace, ' ', kBackspace});
        --count;
      }
      continue;
    }
    if (count + 1 >= capacity) {
      if (echo) console_.WriteByte(Stream::Out, kBell);
      continue;
    }
    if (echo) console_.WriteByte(Stream::Out, *c);
    machine_.WriteByte(buffer + 2 + count, *c);
    ++count;
  }
  machine_.WriteByte(buffer + 2 + count, kCarriageReturn);
  machine_.WriteByte(buffer + 1, count);
}

// 0Bh: AL=FFh when an input byte is ready, else 00h.
void DosServices::InputStatus() { machine_.SetLow(Reg::AX, console_.InputReady() ? 0xFF : 0x00); }

}  // namespace dosrun
