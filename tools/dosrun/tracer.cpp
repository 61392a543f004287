#include "dosrun/tracer.h"

#include <capstone/capstone.h>
#include <dlfcn.h>

#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>

#include "dosrun/memory_layout.h"
#include "libraries/inspection/instruction_text.h"

namespace dosrun {
namespace {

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

template <typename Function>
Function Symbol(void* module, const char* name) {
  void* symbol = dlsym(module, name);
  if (symbol == nullptr) throw std::runtime_error(std::string("cannot start the disassembler: ") + name);
  return reinterpret_cast<Function>(symbol);
}

}  // namespace

// Capstone is loaded only for a trace: linking it costs every run more
// start-up time than the rest of the runner together.
struct Tracer::Disassembler {
  void* module = nullptr;
  decltype(&cs_open) open = nullptr;
  decltype(&cs_disasm) disasm = nullptr;
  decltype(&cs_free) free = nullptr;
  decltype(&cs_close) close = nullptr;
  csh handle = 0;

  Disassembler() {
    module = dlopen(DOSRUN_CAPSTONE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) throw std::runtime_error(std::string("cannot start the disassembler: ") + dlerror());
    open = Symbol<decltype(&cs_open)>(module, "cs_open");
    disasm = Symbol<decltype(&cs_disasm)>(module, "cs_disasm");
    free = Symbol<decltype(&cs_free)>(module, "cs_free");
    close = Symbol<decltype(&cs_close)>(module, "cs_close");
    if (open(CS_ARCH_X86, CS_MODE_16, &handle) != CS_ERR_OK) {
      dlclose(module);
      throw std::runtime_error("cannot start the disassembler");
    }
  }
  ~Disassembler() {
    close(&handle);
    dlclose(module);
  }
};

Tracer::Tracer(std::ostream& out, const SymbolMap* symbols, const SourcePlaces* places)
    : out_(out), symbols_(symbols), places_(places), disassembler_(std::make_unique<Disassembler>()) {}

Tracer::~Tracer() = default;

void Tracer::Trace(const Machine& machine, uint32_t linearAddress) {
  const uint16_t cs = machine.Get(Reg::CS);
  // The IP register is not kept current inside hooks; the address is.
  const uint16_t ip = static_cast<uint16_t>(linearAddress - (uint32_t{cs} << 4));
  std::vector<uint8_t> bytes = machine.Read(linearAddress, kLongestInstruction);

  cs_insn* insn = nullptr;
  size_t count = disassembler_->disasm(disassembler_->handle, bytes.data(), bytes.size(), ip, 1, &insn);
  size_t length = count == 1 ? insn->size : 1;
  std::string text = "(bad)";
  if (count == 1) {
    text = q7::inspection::InstructionText(insn->mnemonic, insn->op_str, std::span(bytes.data(), length));
  }
  if (count > 0) disassembler_->free(insn, count);

  std::string hex;
  for (size_t i = 0; i < length; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    hex += pair;
  }
  char line[96];
  std::snprintf(line, sizeof line, "%04X:%04X  %-16s %-32s ", cs, ip, hex.c_str(), text.c_str());
  out_ << line << Registers(machine);
  if (symbols_ != nullptr && cs == kProgramSegment) {
    if (std::optional<std::string> routine = symbols_->Describe(ip)) out_ << "  <" << *routine << '>';
  }
  if (places_ != nullptr && cs == kProgramSegment) {
    if (std::optional<std::string> line = places_->Line(ip)) out_ << "  " << *line;
  }
  out_ << '\n';
}

}  // namespace dosrun
