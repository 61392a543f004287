#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dosrun/cpu/memory.h"
#include "dosrun/debugger.h"
#include "dosrun/gdb_packets.h"

namespace dosrun::gdb {

// Serves one run to gdb over its remote serial protocol. Addresses are
// offsets in the program's segment, as in the compiler's map; registers go
// in gdb's default i386 order, the 16-bit values zero-extended. The
// program stops before its first instruction; a step over an INT to a DOS
// or BIOS service is one step.
class Stub final : public Debugger, private cpu::CodeWatcher {
 public:
  explicit Stub(PacketChannel& channel) : channel_(channel) {}

  bool BeforeInstruction(Machine& machine) override;
  void Ended(Machine& machine, const RunResult& result) override;
  // Tells the client how the run ended (exit code or signal), once the
  // runner has reported it: the last packet.
  void Finish(const RunResult& result);

 private:
  enum class Resume { None, Continue, Step, Detach };
  struct Watch {
    uint32_t linear;
    uint32_t length;
    char type;  // '2' write, '3' read, '4' access
  };

  // Answers packets until the client resumes the program.
  void Serve(Machine& machine, const std::string& stopReply);
  // The reply to one packet; sets resume_ for c, s and vCont.
  std::string Answer(Machine& machine, const std::string& packet);
  std::string Registers(const Machine& machine) const;
  std::string ReadRegister(const Machine& machine, std::string_view args) const;
  std::string WriteRegisters(Machine& machine, std::string_view args);
  std::string WriteRegister(Machine& machine, std::string_view args);
  std::string ReadMemory(const Machine& machine, std::string_view args) const;
  std::string WriteMemory(Machine& machine, std::string_view args);
  std::string SetPoint(std::string_view args, bool insert);
  std::string ResumeFrom(Machine& machine, char how, std::string_view address);
  std::string VCont(Machine& machine, std::string_view actions);
  // The read or access watchpoint that the instruction at CS:IP reads, by
  // the memory operand it decodes to.
  std::optional<Watch> ReadWatchHit(const Machine& machine) const;
  // Stores into a watched byte reach the stub through the memory's mark of
  // code bytes, so that a run without watchpoints checks nothing more.
  void Mark(const Watch& watch, bool on);
  void CodeWritten(uint32_t linear) override;
  void Release();

  PacketChannel& channel_;
  cpu::Memory* memory_ = nullptr;         // from the first instruction on
  cpu::CodeWatcher* core_ = nullptr;      // the core's own watcher, told of every marked store still
  Resume resume_ = Resume::None;
  bool started_ = false;
  bool skipBreakAt_ = false;  // the instruction resumed at is not stopped at again
  uint64_t sinceLook_ = 0;
  std::set<uint32_t> breakpoints_;  // linear addresses
  std::vector<Watch> watches_;
  std::optional<Watch> written_;     // the write watchpoint a store hit
  std::optional<Watch> readBefore_;  // the one the instruction about to run reads
  std::string lastStop_ = "S05";
};

// An offset of the program's segment as gdb names it, as a linear address.
uint32_t ProgramLinear(uint32_t address);

}  // namespace dosrun::gdb
