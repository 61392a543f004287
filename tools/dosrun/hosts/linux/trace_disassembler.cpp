// Capstone is loaded only for a trace: linking it costs every run more
// start-up time than the rest of the runner together.
#include "dosrun/trace_disassembler.h"

#include <capstone/capstone.h>
#include <dlfcn.h>

#include <stdexcept>

#include "libraries/inspection/instruction_text.h"

namespace dosrun {
namespace {

// Function is the pointer type of the library's own declaration, so calls through the result are
// checked against the header's signature. A missing name throws and does not yield null.
template <typename Function>
Function Symbol(void* module, const char* name) {
  void* symbol = dlsym(module, name);
  if (symbol == nullptr) throw std::runtime_error(std::string("cannot start the disassembler: ") + name);
  return reinterpret_cast<Function>(symbol);
}

class CapstoneDisassembler final : public TraceDisassembler {
 public:
  CapstoneDisassembler() {
    // RTLD_NOW makes unresolved references fail here, not in the middle of a trace.
    module_ = dlopen(DOSRUN_CAPSTONE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) throw std::runtime_error(std::string("cannot start the disassembler: ") + dlerror());
    open_ = Symbol<decltype(&cs_open)>(module_, "cs_open");
    disasm_ = Symbol<decltype(&cs_disasm)>(module_, "cs_disasm");
    free_ = Symbol<decltype(&cs_free)>(module_, "cs_free");
    close_ = Symbol<decltype(&cs_close)>(module_, "cs_close");
    if (open_(CS_ARCH_X86, CS_MODE_16, &handle_) != CS_ERR_OK) {
      // A constructor that throws runs no destructor, so the module is closed by hand.
      dlclose(module_);
      throw std::runtime_error("cannot start the disassembler");
    }
  }
  ~CapstoneDisassembler() override {
    // The handle goes first, because the code of close_ lies in the module.
    close_(&handle_);
    dlclose(module_);
  }

  Decoded Decode(std::span<const uint8_t> bytes, uint16_t ip) const override {
    cs_insn* insn = nullptr;
    size_t count = disasm_(handle_, bytes.data(), bytes.size(), ip, 1, &insn);
    // The fallback length is 1, so undecodable bytes still give a nonzero step.
    Decoded decoded{"(bad)", 1};
    if (count == 1) {
      decoded.length = insn->size;
      // The text is built before free_ releases the instruction that holds its strings.
      decoded.text = q7::inspection::InstructionText(insn->mnemonic, insn->op_str, bytes.first(insn->size));
    }
    if (count > 0) free_(insn, count);
    return decoded;
  }

 private:
  void* module_ = nullptr;
  decltype(&cs_open) open_ = nullptr;
  decltype(&cs_disasm) disasm_ = nullptr;
  decltype(&cs_free) free_ = nullptr;
  decltype(&cs_close) close_ = nullptr;
  csh handle_ = 0;
};

}  // namespace

std::unique_ptr<TraceDisassembler> TraceDisassembler::Start() {
  return std::make_unique<CapstoneDisassembler>();
}

}  // namespace dosrun
