/*
 * Runs a gdb session around a DOS program: it decides before an instruction whether to stop, and
 * while stopped it answers the client's packets. BeforeInstruction looks at watch hits, stepping,
 * breakpoints and the client's interrupt in that order and hands a stop to Serve, which loops over
 * Answer until resume_ leaves None. Writes are noticed through the memory's watcher, which the
 * stub takes over at its first call and Release gives back; reads are found by decoding the coming
 * instruction. Ended holds a last conversation after a fault, and Finish then sends the closing
 * packet.
 */
#include "dosrun/gdb_stub.h"

#include <algorithm>
#include <cstdio>

#include "dosrun/cpu/decoder.h"
#include "dosrun/cpu/opcode_table.h"
#include "dosrun/memory_layout.h"
#include "dosrun/run_stop.h"

namespace dosrun::gdb {
namespace {

// gdb's own numbers for the signals a stop reports.
constexpr int kSigInt = 2, kSigIll = 4, kSigTrap = 5, kSigAbrt = 6, kSigFpe = 8, kSigSegv = 11, kSigSys = 12,
              kSigXcpu = 24;
// The client's input is looked at this often while the program runs, for 03h.
constexpr uint64_t kInstructionsBetweenLooks = 4096;
// The exclusive bound of an offset: 0 to ffffh are valid, and a range may end at 10000h itself.
constexpr uint32_t kSegmentSize = 0x10000;
// gdb's i386 registers beyond the sixteen of the 'g' packet: x87, SSE, MXCSR.
constexpr uint32_t kGeneralRegisters = 16;
constexpr uint32_t kFirstSse = 32, kMxcsr = 40;

// In gdb's order: eax ecx edx ebx esp ebp esi edi eip eflags cs ss ds es fs gs.
constexpr Reg kOrder[] = {Reg::AX, Reg::CX, Reg::DX, Reg::BX, Reg::SP, Reg::BP, Reg::SI, Reg::DI,
                          Reg::IP, Reg::Flags, Reg::CS, Reg::SS, Reg::DS, Reg::ES};
// Comes to 14, so gdb's numbers 14 and 15 lie outside kOrder and must be sorted out before the
// table is indexed.
constexpr size_t kMachineRegisters = sizeof kOrder / sizeof kOrder[0];  // fs and gs read 0
// The segment registers by their encoding numbers.
constexpr Reg kSegments[] = {Reg::ES, Reg::CS, Reg::SS, Reg::DS};

std::string Signal(int number) { return HexWordLE(static_cast<uint32_t>(number), 1); }

// The code is written as two hex digits, so Error(14) gives "E0e".
std::string Error(int code) { return "E" + HexWordLE(static_cast<uint32_t>(code), 1); }
const std::string kBadPacket = Error(1);
const std::string kBadAddress = Error(14);

// "addr,length" with both numbers hex.
std::optional<std::pair<uint32_t, uint32_t>> AddressAndLength(std::string_view text) {
  // Both halves are hex without a prefix: "100,20" gives 100h and 20h. A missing comma or a half
  // that does not parse refuses the whole text.
  size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  auto address = ParseHexNumber(text.substr(0, comma));
  auto length = ParseHexNumber(text.substr(comma + 1));
  if (!address || !length) return std::nullopt;
  return std::pair{*address, *length};
}

// Only runs that ended on their own trouble get here, because Ended and Finish deal with Exited
// and Killed first. A reason without a case of its own is reported as an abort.
int SignalOf(StopReason reason) {
  switch (reason) {
    case StopReason::DivideError: return kSigFpe;
    case StopReason::InvalidOpcode: return kSigIll;
    case StopReason::StackOverflow: return kSigSegv;
    case StopReason::NotProvided: return kSigSys;
    case StopReason::InstructionLimit:
    case StopReason::TimeLimit:
    case StopReason::OutputLimit:
    case StopReason::FileLimit: return kSigXcpu;
    case StopReason::Halted: return kSigTrap;
    default: return kSigAbrt;
  }
}

// The stop at a watchpoint names its kind and the address watched.
std::string WatchStop(const char* kind, const auto& watch) {
  char address[16];
  // Watches hold linear addresses while gdb knows offsets in the program's segment, so the
  // segment's base is taken off again. A write watch at offset 1234h yields "T05watch:1234;".
  std::snprintf(address, sizeof address, "%x", watch.linear - Linear(kProgramSegment, 0));
  return "T" + Signal(kSigTrap) + kind + ":" + address + ";";
}

// A text shorter than the head compares unequal, since substr clamps the length instead of
// throwing.
bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

uint16_t EffectiveOffset(const Machine& m, const cpu::Instruction& i) {
  uint16_t base = 0;
  switch (i.base) {
    case cpu::AddressBase::BxSi: base = m.Get(Reg::BX) + m.Get(Reg::SI); break;
    case cpu::AddressBase::BxDi: base = m.Get(Reg::BX) + m.Get(Reg::DI); break;
    case cpu::AddressBase::BpSi: base = m.Get(Reg::BP) + m.Get(Reg::SI); break;
    case cpu::AddressBase::BpDi: base = m.Get(Reg::BP) + m.Get(Reg::DI); break;
    case cpu::AddressBase::Si: base = m.Get(Reg::SI); break;
    case cpu::AddressBase::Di: base = m.Get(Reg::DI); break;
    case cpu::AddressBase::Bp: base = m.Get(Reg::BP); break;
    case cpu::AddressBase::Bx: base = m.Get(Reg::BX); break;
    case cpu::AddressBase::None: break;
  }
  // Offsets wrap at 64 KiB as on the 8086: a base of fff0h with a displacement of 20h addresses
  // 0010h, not the next segment.
  return static_cast<uint16_t>(base + i.disp);
}

// Instructions whose memory operand is only written: a read watchpoint
// passes them by.
bool OnlyStores(uint8_t opcode) {
  // An instruction such as ADD to memory (01h) is not listed, because it reads its operand before
  // it writes the result.
  switch (opcode) {
    case 0x88: case 0x89: case 0x8C: case 0x8F: case 0xA2: case 0xA3: case 0xC6: case 0xC7:
      return true;
    default: return false;
  }
}

}  // namespace

// The cast drops everything above 16 bits, so 10005h would name the same byte as 5; range checks
// belong before the call.
uint32_t ProgramLinear(uint32_t address) { return Linear(kProgramSegment, static_cast<uint16_t>(address)); }

// The result is false once the client has detached and true while it still follows the run. A
// client that hangs up or kills the program leaves through a RunStop exception instead.
bool Stub::BeforeInstruction(Machine& machine) {
  if (!started_) {
    started_ = true;
    memory_ = &machine.Memory();
    // The core's watcher has to be fetched before the stub installs itself, as CodeWritten passes
    // stores on to it and Release puts it back.
    core_ = memory_->Watcher();
    memory_->Watch(this);
    Serve(machine, "S05");
    return resume_ != Resume::Detach;
  }
  // The runner's interrupt stubs are no place to stop: an INT is one step.
  if (machine.Get(Reg::CS) == kStubSegment) return resume_ != Resume::Detach;
  if (resume_ == Resume::Detach) return false;
  const uint32_t here = Linear(machine.Get(Reg::CS), machine.Get(Reg::IP));
  const bool skipBreak = skipBreakAt_;
  skipBreakAt_ = false;
  // A watchpoint stops after the instruction that touched the memory, as
  // the processor's own debug registers do.
  const std::optional<Watch> written = written_, read = readBefore_;
  // Hits belong to the instruction that has just run; they are copied and cleared before Serve so
  // that one hit causes one stop.
  written_.reset();
  readBefore_.reset();
  if (written) {
    // A store hit goes before a read hit when the same instruction caused both, and before a plain
    // step, so that the client learns of the watchpoint and not just of a finished step.
    Serve(machine, WatchStop(written->type == '4' ? "awatch" : "watch", *written));
  } else if (read) {
    Serve(machine, WatchStop(read->type == '3' ? "rwatch" : "awatch", *read));
  } else if (resume_ == Resume::Step) {
    Serve(machine, "S" + Signal(kSigTrap));
  } else if (!skipBreak && breakpoints_.count(here) != 0) {
    Serve(machine, "T" + Signal(kSigTrap) + "swbreak:;");
  } else if (++sinceLook_ >= kInstructionsBetweenLooks) {
    sinceLook_ = 0;
    // Interrupted comes first because its look at the input is also what can discover a closed
    // connection, which HungUp then reports.
    if (channel_.Interrupted()) Serve(machine, "S" + Signal(kSigInt));
    else if (channel_.HungUp()) throw RunStop(StopReason::Killed, "the debugger hung up");
  }
  // This must follow any Serve: the client may have changed registers, memory or watchpoints, and
  // the instruction to decode is the one that will really run. Its hit is reported at the next
  // call, after the read has happened.
  readBefore_ = ReadWatchHit(machine);
  if (resume_ == Resume::Detach) {
    Release();
    return false;
  }
  return true;
}

// A fault is shown to the client while registers and memory can still be inspected. Whatever
// resume command it then sends only ends this conversation.
void Stub::Ended(Machine& machine, const RunResult& result) {
  if (resume_ == Resume::Detach) return;
  if (!started_) {
    started_ = true;
    Serve(machine, "S05");
  }
  // Watcher and marks go back before the last Serve; with memory_ null, watchpoints set from then
  // on are only listed, not marked.
  Release();
  if (result.reason == StopReason::Exited || result.reason == StopReason::Killed) return;
  // The fault's place, not the runner's stub that took the interrupt.
  if (machine.Get(Reg::CS) == kStubSegment) {
    // An interrupt pushes flags, CS and IP, six bytes in all. Dropping them turns an SP of fff8h
    // back into fffeh, the value at the faulting instruction.
    machine.Set(Reg::SP, static_cast<uint16_t>(machine.Get(Reg::SP) + 6));
    machine.Set(Reg::CS, result.where.segment);
    machine.Set(Reg::IP, result.where.offset);
  }
  Serve(machine, "S" + Signal(SignalOf(result.reason)));
}

// An exit with code 0 sends "W00" and a divide error "X08". After Killed nothing is sent, since
// the client has hung up or asked for the end itself.
void Stub::Finish(const RunResult& result) {
  if (resume_ == Resume::Detach || result.reason == StopReason::Killed) return;
  if (result.reason == StopReason::Exited) channel_.Send("W" + HexWordLE(result.exitCode, 1));
  else channel_.Send("X" + Signal(SignalOf(result.reason)));
}

// May be called repeatedly: a null memory_ means that nothing is held. The marks are dropped while
// watches_ still says which bytes carry them, and memory_ is cleared last because Mark uses it.
void Stub::Release() {
  if (memory_ == nullptr) return;
  for (const Watch& watch : watches_) Mark(watch, false);
  watches_.clear();
  memory_->Watch(core_);
  memory_ = nullptr;
}

void Stub::Serve(Machine& machine, const std::string& stopReply) {
  lastStop_ = stopReply;
  // A stop reply answers an earlier resume command. At the first stop resume_ is still None and
  // the client has asked for nothing, so the text is only kept for its "?" packet.
  if (started_ && resume_ != Resume::None) channel_.Send(stopReply);
  resume_ = Resume::None;
  while (resume_ == Resume::None) {
    std::optional<std::string> packet = channel_.Receive();
    if (!packet) throw RunStop(StopReason::Killed, "the debugger hung up");
    if (*packet == "QStartNoAckMode") {
      // Answered while the acknowledgements still run.
      channel_.Send("OK");
      channel_.StopAcknowledging();
      continue;
    }
    // An accepted resume command changes resume_ in here and so ends the loop; a refused one
    // leaves it at None, and its error text is sent like any other reply.
    std::string reply = Answer(machine, *packet);
    // vKill is answered, k is not.
    if (StartsWith(*packet, "vKill")) channel_.Send("OK");
    if (*packet == "k" || StartsWith(*packet, "vKill")) throw RunStop(StopReason::Killed, "killed by the debugger");
    // A resumed program answers with its next stop.
    if (resume_ == Resume::None || resume_ == Resume::Detach) channel_.Send(reply);
  }
  skipBreakAt_ = true;
}

std::string Stub::Answer(Machine& machine, const std::string& packet) {
  // An empty packet must leave here, as substr(1) below would throw on it.
  if (packet.empty()) return "";
  std::string_view args = std::string_view(packet).substr(1);
  switch (packet[0]) {
    case '?': return lastStop_;
    case 'g': return Registers(machine);
    case 'G': return WriteRegisters(machine, args);
    case 'p': return ReadRegister(machine, args);
    case 'P': return WriteRegister(machine, args);
    case 'm': return ReadMemory(machine, args);
    case 'M': return WriteMemory(machine, args);
    case 'Z': return SetPoint(args, true);
    case 'z': return SetPoint(args, false);
    case 'c':
    case 's': return ResumeFrom(machine, packet[0], args);
    case 'C':
    case 'S': {
      size_t semicolon = args.find(';');
      // The signal number in front of the semicolon is dropped: "C05;1f0" is handled as "c1f0".
      // Adding the distance between the cases turns C into c and S into s.
      return ResumeFrom(machine, static_cast<char>(packet[0] + ('a' - 'A')),
                        semicolon == std::string_view::npos ? std::string_view() : args.substr(semicolon + 1));
    }
    case 'D':
      resume_ = Resume::Detach;
      return "OK";
    case 'H':
    case 'T': return "OK";
    case 'k': return "";
    default: break;
  }
  // The packet size is hex, so 4000 allows 16384 bytes.
  if (StartsWith(packet, "qSupported")) return "PacketSize=4000;QStartNoAckMode+;swbreak+;hwbreak+;vContSupported+";
  if (StartsWith(packet, "vCont")) return VCont(machine, std::string_view(packet).substr(5));
  if (packet == "qfThreadInfo") return "m1";
  if (packet == "qsThreadInfo") return "l";
  if (packet == "qC") return "QC1";
  // Saying that the process was attached to makes gdb detach when the user quits, rather than kill
  // the program.
  if (packet == "qAttached") return "1";
  // No relocation is needed, because addresses on the wire are already offsets in the program's
  // segment.
  if (packet == "qOffsets") return "Text=0;Data=0;Bss=0";
  if (StartsWith(packet, "qSymbol")) return "OK";
  return "";  // not provided: gdb knows the empty answer
}

// Sixteen registers of four bytes make 128 hex digits. An AX of 1234h is written "34120000".
std::string Stub::Registers(const Machine& machine) const {
  std::string text;
  for (Reg reg : kOrder) text += HexWordLE(machine.Get(reg), 4);
  text += HexWordLE(0, 4) + HexWordLE(0, 4);  // fs, gs
  return text;
}

// The width of the answer depends on the number: 4 bytes up to 15, 10 for the x87 stack at 16 to
// 23, 4 for the x87 control registers at 24 to 31, 16 for SSE at 32 to 39, and 4 for MXCSR at 40.
// From 41 on the packet is refused.
std::string Stub::ReadRegister(const Machine& machine, std::string_view args) const {
  std::optional<uint32_t> number = ParseHexNumber(args);
  if (!number) return kBadPacket;
  if (*number < kMachineRegisters) return HexWordLE(machine.Get(kOrder[*number]), 4);
  if (*number < kGeneralRegisters) return HexWordLE(0, 4);
  // The 8086 has no x87 or SSE registers: they read as zero.
  if (*number < kGeneralRegisters + 8) return HexWordLE(0, 10);
  if (*number < kFirstSse) return HexWordLE(0, 4);
  if (*number < kMxcsr) return HexWordLE(0, 16);
  if (*number == kMxcsr) return HexWordLE(0, 4);
  return kBadPacket;
}

std::string Stub::WriteRegisters(Machine& machine, std::string_view args) {
  std::optional<std::vector<uint8_t>> bytes = ParseHexBytes(args);
  if (!bytes) return kBadPacket;
  // Only complete four-byte groups are taken, so ten bytes set AX and CX and leave the rest alone.
  // The upper half of a group is ignored, as the machine's registers have 16 bits.
  for (size_t i = 0; i < kMachineRegisters && (i + 1) * 4 <= bytes->size(); ++i) {
    machine.Set(kOrder[i], static_cast<uint16_t>((*bytes)[i * 4] | ((*bytes)[i * 4 + 1] << 8)));
  }
  return "OK";
}

std::string Stub::WriteRegister(Machine& machine, std::string_view args) {
  size_t equals = args.find('=');
  if (equals == std::string_view::npos) return kBadPacket;
  std::optional<uint32_t> number = ParseHexNumber(args.substr(0, equals));
  std::optional<std::vector<uint8_t>> bytes = ParseHexBytes(args.substr(equals + 1));
  if (!number || !bytes || bytes->empty()) return kBadPacket;
  // "8=00010000" sets IP to 0100h. Numbers the machine has no register for are accepted without
  // effect, and a single byte leaves the high half zero.
  if (*number < kMachineRegisters) {
    uint16_t value = (*bytes)[0];
    if (bytes->size() > 1) value = static_cast<uint16_t>(value | ((*bytes)[1] << 8));
    machine.Set(kOrder[*number], value);
  }
  return "OK";
}

std::string Stub::ReadMemory(const Machine& machine, std::string_view args) const {
  auto request = AddressAndLength(args);
  if (!request) return kBadPacket;
  auto [address, length] = *request;
  if (address >= kSegmentSize) return kBadAddress;
  // A read that runs past the segment gives what lies inside it.
  length = std::min<uint32_t>(length, kSegmentSize - address);
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < length; ++i) bytes.push_back(machine.ReadByte(ProgramLinear(address + i)));
  return HexBytes(bytes);
}

std::string Stub::WriteMemory(Machine& machine, std::string_view args) {
  size_t colon = args.find(':');
  if (colon == std::string_view::npos) return kBadPacket;
  auto request = AddressAndLength(args.substr(0, colon));
  std::optional<std::vector<uint8_t>> bytes = ParseHexBytes(args.substr(colon + 1));
  // The announced length must match the data exactly; otherwise nothing is written.
  if (!request || !bytes || bytes->size() != request->second) return kBadPacket;
  if (request->first + request->second > kSegmentSize) return kBadAddress;
  for (uint32_t i = 0; i < request->second; ++i) machine.WriteByte(ProgramLinear(request->first + i), (*bytes)[i]);
  return "OK";
}

std::string Stub::SetPoint(std::string_view args, bool insert) {
  // "type,addr,kind", perhaps followed by conditions, which gdb checks itself.
  size_t semicolon = args.find(';');
  args = args.substr(0, semicolon);
  if (args.size() < 2 || args[1] != ',') return kBadPacket;
  const char type = args[0];
  auto request = AddressAndLength(args.substr(2));
  if (!request || request->first >= kSegmentSize) return kBadPacket;
  const uint32_t linear = ProgramLinear(request->first);
  // Software and hardware breakpoints share one set of linear addresses, compared before
  // execution, so the program's code is not patched. Inserting the same address twice leaves one
  // entry.
  if (type == '0' || type == '1') {
    if (insert) breakpoints_.insert(linear);
    else breakpoints_.erase(linear);
    return "OK";
  }
  if (type < '2' || type > '4') return "";
  // Comparing with the room left avoids a sum that could overflow: at fffeh a length of 2 is the
  // largest accepted.
  if (request->second == 0 || request->second > kSegmentSize - request->first) return kBadPacket;
  Watch watch{linear, request->second, type};
  auto same = [&](const Watch& w) { return w.linear == watch.linear && w.length == watch.length && w.type == type; };
  // Equal watchpoints may be listed more than once; a removal takes out one entry with its marks.
  // Removing one that is not there still answers OK.
  if (insert) {
    watches_.push_back(watch);
    if (memory_ != nullptr) Mark(watch, true);
  } else {
    auto found = std::find_if(watches_.begin(), watches_.end(), same);
    if (found != watches_.end()) {
      if (memory_ != nullptr) Mark(*found, false);
      watches_.erase(found);
    }
  }
  return "OK";
}

void Stub::Mark(const Watch& watch, bool on) {
  if (watch.type == '3') return;  // reads are found by decoding
  for (uint32_t i = 0; i < watch.length; ++i) {
    if (on) memory_->AddCodeUse(watch.linear + i);
    else memory_->DropCodeUse(watch.linear + i);
  }
}

// The core is told first, since its own marked code bytes and the watched ones arrive through the
// same call. The first watchpoint hit is kept until BeforeInstruction collects it.
void Stub::CodeWritten(uint32_t linear) {
  if (core_ != nullptr) core_->CodeWritten(linear);
  for (const Watch& watch : watches_) {
    // The unsigned difference tests both ends at once. For a watch of 2 bytes at 100h, a store at
    // 101h gives 1 and hits, while one at ffh wraps to a huge number and misses.
    if (watch.type != '3' && linear - watch.linear < watch.length && !written_) written_ = watch;
  }
}

std::optional<Stub::Watch> Stub::ReadWatchHit(const Machine& machine) const {
  // Without a read or access watchpoint the decoding below is skipped, which matters because this
  // runs before an instruction.
  if (std::none_of(watches_.begin(), watches_.end(), [](const Watch& w) { return w.type != '2'; })) return std::nullopt;
  const uint16_t cs = machine.Get(Reg::CS), ip = machine.Get(Reg::IP);
  const cpu::Instruction insn = cpu::Decode(*memory_, cs, ip);
  const uint8_t op = insn.opcode;
  // The mask keeps the number within the four entries of kSegments.
  auto segment = [&](uint8_t number) { return machine.Get(kSegments[number & 3]); };
  struct Operand {
    uint32_t linear;
    uint32_t length;
    bool read;
  };
  std::vector<Operand> operands;
  const cpu::Operands form = cpu::Opcodes().main[op].operands;
  const bool modRm = form == cpu::Operands::ModRm || form == cpu::Operands::ModRmImm8 ||
                     form == cpu::Operands::ModRmImm8Signed || form == cpu::Operands::ModRmImm16 ||
                     form == cpu::Operands::Group;
  // The low opcode bit selects the width: MOV 8Ah reads one byte, 8Bh reads two.
  const uint32_t width = (op & 1) != 0 ? 2 : 1;
  if (op >= 0xA0 && op <= 0xA3) {
    // The moves of AL or AX to and from a fixed address carry no ModRM.
    operands.push_back({Linear(segment(insn.segment), insn.imm), width, op <= 0xA1});
  } else if (op >= 0xA4 && op <= 0xAF && op != 0xAA && op != 0xAB) {
    // String instructions read DS:SI (LODS, MOVS, CMPS) or ES:DI (SCAS, CMPS).
    if (op <= 0xA7 || op >= 0xAC) operands.push_back({Linear(segment(insn.segment), machine.Get(Reg::SI)), width, true});
    // ES is taken directly here, because a segment override does not apply to the DI operand of a
    // string instruction.
    if ((op >= 0xA6 && op <= 0xA7) || op >= 0xAE) operands.push_back({Linear(machine.Get(Reg::ES), machine.Get(Reg::DI)), width, true});
  } else if (modRm && !insn.IsRegister() && op != 0x8D) {
    // LES and LDS load a far pointer of four bytes. LEA (8Dh) is kept out above because it
    // computes an address without touching memory.
    const uint32_t length = (op == 0xC4 || op == 0xC5) ? 4 : width;
    operands.push_back({Linear(segment(insn.segment), EffectiveOffset(machine, insn)), length, !OnlyStores(op)});
  }
  for (const Watch& watch : watches_) {
    if (watch.type == '2') continue;
    for (const Operand& o : operands) {
      // Both ranges exclude their end. A word read at ffh covers 100h too, so it hits a watch that
      // begins there.
      const bool overlaps = o.linear < watch.linear + watch.length && watch.linear < o.linear + o.length;
      // An access watchpoint also accepts operands that are only written; a read watchpoint needs
      // a real read.
      if (overlaps && (o.read || watch.type == '4')) return watch;
    }
  }
  return std::nullopt;
}

// An address replaces IP alone and leaves CS as it is. A bad one returns before resume_ is set, so
// the program stays stopped.
std::string Stub::ResumeFrom(Machine& machine, char how, std::string_view address) {
  if (!address.empty()) {
    std::optional<uint32_t> at = ParseHexNumber(address);
    if (!at || *at >= kSegmentSize) return kBadPacket;
    machine.Set(Reg::IP, static_cast<uint16_t>(*at));
  }
  resume_ = how == 's' ? Resume::Step : Resume::Continue;
  return "";
}

std::string Stub::VCont(Machine& machine, std::string_view actions) {
  if (actions == "?") return "vCont;c;C;s;S";
  if (actions.empty() || actions[0] != ';' || actions.size() < 2) return kBadPacket;
  // The first action is the one for the program's only thread.
  const char action = actions[1];
  // Thread suffixes, signal numbers and later actions are ignored: ";s:1;c" is a single step.
  if (action == 'c' || action == 'C') return ResumeFrom(machine, 'c', {});
  if (action == 's' || action == 'S') return ResumeFrom(machine, 's', {});
  return kBadPacket;
}

}  // namespace dosrun::gdb
