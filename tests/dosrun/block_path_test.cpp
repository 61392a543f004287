// Differential tests of the core's cached blocks against the same core one
// freshly decoded instruction at a time: random programs that compute,
// branch, call, jump far to the same code through other segments, fault
// into handlers and store into their own code must end in the same state,
// every register, flag and byte of memory alike.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dosrun/cpu/cpu.h"

namespace dosrun::cpu {
namespace {

constexpr uint16_t kCodeSegment = 0x1000;
constexpr uint16_t kCodeStart = 0x0100;
constexpr uint32_t kHandler = 0x00500;  // every vector points at an IRET here
constexpr uint64_t kBudget = 4000;

struct Machine {
  CpuState state;
  Memory memory;
};

// Writes a random program of instructions of the kinds Q7 programs use,
// and some they rarely do, starting at kCodeSegment:kCodeStart.
class ProgramWriter {
 public:
  explicit ProgramWriter(uint32_t seed) : random_(seed) {}

  std::vector<uint8_t> Write(int instructions) {
    for (int n = 0; n < instructions; ++n) WriteOne();
    bytes_.push_back(0xF4);  // hlt
    return bytes_;
  }

 private:
  int Pick(int below) { return static_cast<int>(random_() % static_cast<uint32_t>(below)); }
  void Byte(int b) { bytes_.push_back(static_cast<uint8_t>(b)); }
  void Word(int w) {
    Byte(w & 0xFF);
    Byte((w >> 8) & 0xFF);
  }
  // An offset inside the program so far or a little past it.
  int CodeOffset() { return kCodeStart + Pick(static_cast<int>(bytes_.size()) + 8); }
  void ModRm(int reg) {
    int mod = Pick(4), rm = Pick(8);
    Byte(mod << 6 | reg << 3 | rm);
    if (mod == 1) Byte(Pick(256));
    if (mod == 2 || (mod == 0 && rm == 6)) Word(mod == 0 ? CodeOffset() : Pick(0x10000));
  }

  void WriteOne() {
    switch (Pick(16)) {
      case 0:  // ALU operation, every form with a ModRM
        Byte(Pick(8) << 3 | Pick(4));
        ModRm(Pick(8));
        break;
      case 1:  // ALU with an immediate
        Byte(0x80 + Pick(4));
        ModRm(Pick(8));
        Byte(Pick(256));
        break;
      case 2:  // BX or SI at the code, so that stores through them patch it
        Byte(Pick(2) ? 0xBB : 0xBE);
        Word(CodeOffset());
        break;
      case 3:  // another register
        Byte(0xB8 + Pick(8));
        Word(Pick(0x10000));
        break;
      case 4:  // inc, dec, push, pop of a register
        Byte(0x40 + Pick(32));
        break;
      case 5:  // a short conditional jump, forward or back
        Byte(0x70 + Pick(16));
        Byte(Pick(40) - 24);
        break;
      case 6:  // loop, or a near call and a return
        if (Pick(2)) {
          Byte(0xE2);
          Byte(-Pick(20));
        } else {
          Byte(0xE8);
          Word(Pick(24) - 12);
          Byte(0xC3);
        }
        break;
      case 7:  // a byte or word stored into the code through CS
        Byte(0x2E);
        Byte(Pick(2) ? 0xC6 : 0xC7);
        Byte(0x06);
        Word(CodeOffset());
        Pick(2) ? Byte(Pick(256)) : Word(Pick(0x10000));
        break;
      case 8:  // mov to and from memory, often the code
        Byte(0x88 + Pick(4));
        ModRm(Pick(8));
        break;
      case 9: {  // a far jump or call to the same code through another segment
        int shift = Pick(16);
        Byte(Pick(2) ? 0xEA : 0x9A);
        Word(CodeOffset() + 16 * shift);
        Word(kCodeSegment - shift);
        break;
      }
      case 10:  // a short repeated store or copy
        Byte(0xB9);
        Word(Pick(24));
        Byte(0xF3);
        Byte(0xA4 + 6 * Pick(2) + Pick(2));
        break;
      case 11:  // multiply and divide by a register, which may fault
        Byte(0xF6 + Pick(2));
        Byte(0xC0 | (4 + Pick(4)) << 3 | Pick(8));
        break;
      case 12:  // shifts and rotates
        Byte(0xD0 + Pick(4));
        ModRm(Pick(8));
        break;
      case 13:  // interrupts, and the flags through the stack (the trap flag too)
        switch (Pick(4)) {
          case 0: Byte(0xCC); break;
          case 1: Byte(0xCD); Byte(Pick(256)); break;
          case 2: Byte(0x9C); break;
          default: Byte(0x9D); break;
        }
        break;
      case 14:  // a return far, to wherever the stack says
        Byte(Pick(4) ? 0x90 : 0xCB);
        break;
      default:  // a random byte: any opcode, valid or not
        Byte(Pick(256));
        break;
    }
  }

  std::mt19937 random_;
  std::vector<uint8_t> bytes_;
};

void Load(Machine& m, const std::vector<uint8_t>& program, uint32_t seed) {
  std::mt19937 random(seed ^ 0x9E3779B9u);
  for (uint32_t v = 0; v < 256; ++v) {
    m.memory.Write16(v * 4, kHandler & 0xF);
    m.memory.Write16(v * 4 + 2, kHandler >> 4);
  }
  m.memory.Write8(kHandler, 0xCF);  // iret
  const uint32_t code = LinearAddress(kCodeSegment, kCodeStart);
  for (size_t i = 0; i < program.size(); ++i) m.memory.Write8(code + static_cast<uint32_t>(i), program[i]);
  for (uint16_t& r : m.state.regs) r = static_cast<uint16_t>(random());
  m.state.regs[kNoRegister] = 0;
  m.state.regs[kSP] = 0xFF00;
  for (uint16_t& s : m.state.segs) s = kCodeSegment;
  m.state.ip = kCodeStart;
  m.state.SetFlags(static_cast<uint16_t>(random()) & ~kTF);
}

std::string Registers(const CpuState& s) {
  char text[160];
  std::snprintf(text, sizeof text,
                "AX=%04X CX=%04X DX=%04X BX=%04X SP=%04X BP=%04X SI=%04X DI=%04X "
                "ES=%04X CS=%04X SS=%04X DS=%04X IP=%04X FL=%04X",
                s.regs[0], s.regs[1], s.regs[2], s.regs[3], s.regs[4], s.regs[5], s.regs[6], s.regs[7],
                s.segs[0], s.segs[1], s.segs[2], s.segs[3], s.ip, s.Flags());
  return text;
}

TEST(BlockPath, AgreesWithSteppingOnRandomPrograms) {
  int patched = 0, far = 0;
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    std::vector<uint8_t> program = ProgramWriter(seed).Write(40);
    auto blocks = std::make_unique<Machine>();
    auto steps = std::make_unique<Machine>();
    Load(*blocks, program, seed);
    Load(*steps, program, seed);
    const std::vector<uint8_t> before(blocks->memory.Bytes(), blocks->memory.Bytes() + Memory::kSize);

    uint64_t blockCount = 0, stepCount = 0;
    Stop a, b;
    {
      Cpu cpu(blocks->state, blocks->memory);
      a = cpu.Run(kBudget, blockCount, false, nullptr);
    }
    {
      Cpu cpu(steps->state, steps->memory);
      cpu.UseBlocks(false);
      b = cpu.Run(kBudget, stepCount, false, nullptr);
    }
    SCOPED_TRACE("seed " + std::to_string(seed));
    ASSERT_EQ(static_cast<int>(a.kind), static_cast<int>(b.kind));
    ASSERT_EQ(a.cs, b.cs);
    ASSERT_EQ(a.ip, b.ip);
    ASSERT_EQ(blockCount, stepCount);
    ASSERT_EQ(Registers(blocks->state), Registers(steps->state));
    const uint8_t* x = blocks->memory.Bytes();
    const uint8_t* y = steps->memory.Bytes();
    if (std::memcmp(x, y, Memory::kSize) != 0) {
      uint32_t at = 0;
      while (x[at] == y[at]) ++at;
      FAIL() << "memory differs first at " << std::hex << at;
    }
    const uint32_t code = LinearAddress(kCodeSegment, kCodeStart);
    if (std::memcmp(before.data() + code, x + code, program.size()) != 0) ++patched;
    if (blocks->state.segs[kCS] != kCodeSegment) ++far;
  }
  // The programs must reach what they are for: code that changes under
  // them, and code reached through other segments.
  EXPECT_GT(patched, 100);
  EXPECT_GT(far, 50);
}

}  // namespace
}  // namespace dosrun::cpu
