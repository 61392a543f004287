/*
 * Builds each trace line in one pass: the offset is worked out from the linear address, the bytes
 * there are decoded, and the decoded length decides how many of them appear as hex. The registers
 * are read from the machine at that same moment. The routine and the source line come last because
 * either can be absent.
 */
#include "dosrun/tracer.h"

#include <cstdio>
#include <string>

#include "dosrun/memory_layout.h"

namespace dosrun {
namespace {

// The x86 limit for one instruction, so a read of this size can hold any instruction whole.
constexpr size_t kLongestInstruction = 15;

std::string Registers(const Machine& m) {
  char text[160];
  std::snprintf(text, sizeof text,
                "AX=%04X BX=%04X CX=%04X DX=%04X SI=%04X DI=%04X BP=%04X SP=%04X "
                "DS=%04X ES=%04X SS=%04X FL=%04X",
                m.Get(Reg::AX), m.Get(Reg::BX), m.Get(Reg::CX), m.Get(Reg::DX), m.Get(Reg::SI),
                m.Get(Reg::DI), m.Get(Reg::BP), m.Get(Reg::SP), m.Get(Reg::DS), m.Get(Reg::ES),
                m.Get(Reg::SS), m.Get(Reg::Flags));
  return text;
}

}  // namespace

Tracer::Tracer(std::ostream& out, const SymbolMap* symbols, const SourcePlaces* places)
    : out_(out), symbols_(symbols), places_(places), disassembler_(TraceDisassembler::Start()) {}

Tracer::~Tracer() = default;

void Tracer::Trace(const Machine& machine, uint32_t linearAddress) {
  // With CS=1234h and linear address 12350h, the offset below is 12350h - 12340h = 0010h.
  const uint16_t cs = machine.Get(Reg::CS);
  // The IP register is not kept current inside hooks; the address is.
  const uint16_t ip = static_cast<uint16_t>(linearAddress - (uint32_t{cs} << 4));
  std::vector<uint8_t> bytes = machine.Read(linearAddress, kLongestInstruction);

  const TraceDisassembler::Decoded decoded = disassembler_->Decode(bytes, ip);
  const size_t length = decoded.length;
  const std::string& text = decoded.text;

  std::string hex;
  for (size_t i = 0; i < length; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    hex += pair;
  }
  char line[96];
  std::snprintf(line, sizeof line, "%04X:%04X  %-16s %-32s ", cs, ip, hex.c_str(), text.c_str());
  out_ << line << Registers(machine);
  // Both lookups take only the offset, so in another segment they would name unrelated program
  // code.
  if (symbols_ != nullptr && cs == kProgramSegment) {
    if (std::optional<std::string> routine = symbols_->Describe(ip)) out_ << "  <" << *routine << '>';
  }
  if (places_ != nullptr && cs == kProgramSegment) {
    if (std::optional<std::string> line = places_->Line(ip)) out_ << "  " << *line;
  }
  out_ << '\n';
}

}  // namespace dosrun
