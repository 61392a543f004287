#include "libraries/inspection/code_hazards.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>

#include "codegen/byte_sequences.h"
#include "libraries/inspection/text_format.h"

namespace q7lib {
namespace {

// The compiler's own opcodes: the patterns checked are the ones it emits.
using q7::op::AddAXImm16;
using q7::op::CallRel16;
using q7::op::MovAXImm16;
using q7::op::PopAX;
using q7::op::PushAX;

// Compiled code places each string after the code that loads its address,
// so one pass finds and skips them all. A string found behind, over code
// decoded already, takes another pass; a file that keeps doing so is not
// what the compiler makes, and is not decoded further.
constexpr int kMostPasses = 4;

uint16_t WordOf(const std::vector<uint8_t>& bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The address of a memory operand without a register, such as [0x107]
// or [264] in the disassembly text; nothing for any other operand.
std::optional<uint16_t> AbsoluteOperand(const std::string& text) {
  const std::size_t open = text.find('[');
  if (open == std::string::npos) return std::nullopt;
  const std::size_t close = text.find(']', open);
  const std::string inside = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  if (inside.empty() || !std::isdigit(static_cast<unsigned char>(inside[0]))) return std::nullopt;
  std::size_t used = 0;
  const unsigned long value = std::stoul(inside, &used, 0);
  if (used != inside.size()) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// The routine's range in the library's own address space.
struct Range {
  uint16_t start;
  uint16_t end;
  bool Holds(uint16_t address) const { return address >= start && address < end; }
};

// Data the compiler places behind a routine's statements: a string, whose
// length is known, or a copied routine, which is code.
struct Trailing {
  uint16_t at;
  uint16_t size;  // 0 for code
};

class RoutineCheck {
 public:
  RoutineCheck(const NameRecord& routine, std::span<const uint8_t> fileBytes, const Disassembler& disassembler,
               std::vector<Problem>& problems)
      : routine_(routine),
        bytes_(fileBytes),
        disassembler_(disassembler),
        range_{static_cast<uint16_t>(routine.codeOffset + kImageBase),
               static_cast<uint16_t>(routine.codeOffset + routine.codeSize + kImageBase)},
        problems_(problems) {}

  void Run() {
    if (routine_.codeSize == 0) return;
    bool settled = false;
    for (int pass = 0; pass < kMostPasses && !settled; ++pass) settled = Decode();
    if (!settled) Report(range_.start, "hides strings among its code past telling them apart");
    for (const InstructionLine& line : lines_) CheckInstruction(line);
    CheckFallThrough();
  }

 private:
  void Report(uint16_t address, const std::string& what) {
    problems_.push_back(Problem{Problem::Severity::Error, static_cast<std::size_t>(address - kImageBase),
                                "routine " + DisplayName(routine_.name) + " " + what});
  }

  // Strings never overlap but where they end alike, so the one that starts
  // last at or before the address is the one that may hold it.
  std::optional<Trailing> StringAt(uint16_t address) const {
    auto after = strings_.upper_bound(address);
    if (after == strings_.begin()) return std::nullopt;
    const Trailing& s = std::prev(after)->second;
    if (address < s.at + s.size) return s;
    return std::nullopt;
  }

  // The length of the 0-terminated text at address, inside the range.
  uint16_t TextSize(uint16_t address) const {
    uint16_t at = address;
    while (range_.Holds(at) && bytes_[at - kImageBase] != 0) ++at;
    return static_cast<uint16_t>(at - address + (range_.Holds(at) ? 1 : 0));
  }

  // One instruction at a time, each string skipped as soon as it is known;
  // true when no string turned up over code decoded before it.
  bool Decode() {
    lines_.clear();
    bool settled = true;
    uint16_t at = range_.start;
    while (at < range_.end) {
      if (auto s = StringAt(at)) {
        at = static_cast<uint16_t>(s->at + s->size);
        continue;
      }
      auto next = strings_.upper_bound(at);
      const uint16_t stop = next == strings_.end() ? range_.end : next->first;
      InstructionLine line = disassembler_.DecodeOne(bytes_.subspan(at - kImageBase, stop - at), at);
      if (auto text = NoteString(line); text && *text < at) settled = false;
      at = static_cast<uint16_t>(at + line.bytes.size());
      lines_.push_back(std::move(line));
    }
    return settled;
  }

  // call $+3; pop ax; add ax, d: the address of a text d bytes past the pop.
  bool LoadsOwnAddress(const InstructionLine& line) const {
    const uint16_t pop = static_cast<uint16_t>(line.address + 3);
    if (line.bytes != std::vector<uint8_t>{CallRel16, 0, 0} || pop + 4 > range_.end) return false;
    const std::size_t p = pop - kImageBase;
    return bytes_[p] == PopAX && bytes_[p + 1] == AddAXImm16;
  }

  // The address of the string the line's code loads, when it is new.
  std::optional<uint16_t> NoteString(const InstructionLine& line) {
    if (!LoadsOwnAddress(line)) return std::nullopt;
    const uint16_t pop = static_cast<uint16_t>(line.address + 3);
    const std::size_t p = pop - kImageBase;
    const uint16_t text = static_cast<uint16_t>(pop + (bytes_[p + 2] | (bytes_[p + 3] << 8)));
    if (!range_.Holds(text) || StringAt(text)) return std::nullopt;
    strings_.emplace(text, Trailing{text, TextSize(text)});
    trailing_.push_back(Trailing{text, 0});
    return text;
  }

  void CheckInstruction(const InstructionLine& line) {
    const std::vector<uint8_t>& b = line.bytes;
    const uint16_t next = static_cast<uint16_t>(line.address + b.size());
    if (b.size() == 3 && b[0] == CallRel16) {
      const uint16_t target = static_cast<uint16_t>(next + WordOf(b, 1));
      if (!range_.Holds(target)) Report(line.address, "calls " + HexWord(target) + ", outside its code");
      else if (!LoadsOwnAddress(line)) trailing_.push_back(Trailing{target, 0});
    }
    // An address below the image is the program segment prefix (the
    // command tail at 80h), the same in every program: not a hazard.
    const std::optional<uint16_t> memory = AbsoluteOperand(line.text);
    if (memory && *memory >= kImageBase) Report(line.address, "uses an absolute address: " + line.text);
    // push ax; mov ax, address of a text of its own: a string literal
    // that keeps the library's address.
    if (b.size() == 3 && b[0] == MovAXImm16 && line.address > range_.start &&
        bytes_[line.address - 1 - kImageBase] == PushAX) {
      const uint16_t value = WordOf(b, 1);
      if (range_.Holds(value) && value >= next) Report(line.address, "loads the absolute address " + HexWord(value));
    }
  }

  // The bytes behind the statements must be reached by a jump over them,
  // never by running on from the instruction before.
  void CheckFallThrough() {
    if (trailing_.empty()) return;
    uint16_t first = range_.end;
    for (const Trailing& t : trailing_) first = std::min(first, t.at);
    const InstructionLine* before = nullptr;
    for (const InstructionLine& line : lines_) {
      if (line.address >= first) break;
      before = &line;
    }
    if (before == nullptr) return;
    const bool boundary = before->address + before->bytes.size() == first;
    if (!boundary || !IsUnconditionalJump(*before)) Report(before->address, "runs on into the bytes at " + HexWord(first));
  }

  static bool IsUnconditionalJump(const InstructionLine& line) {
    return line.text.rfind("jmp", 0) == 0 || line.text.rfind("ret", 0) == 0;
  }

  const NameRecord& routine_;
  std::span<const uint8_t> bytes_;
  const Disassembler& disassembler_;
  Range range_;
  std::vector<Problem>& problems_;
  std::vector<InstructionLine> lines_;
  std::map<uint16_t, Trailing> strings_;  // by where they start
  std::vector<Trailing> trailing_;
};

}  // namespace

std::vector<Problem> FindCodeHazards(const LibraryFile& file, std::span<const uint8_t> fileBytes,
                                     const Disassembler& disassembler) {
  std::vector<Problem> problems;
  for (const NameRecord& routine : file.records) {
    if (routine.codeOffset + routine.codeSize > fileBytes.size()) continue;
    RoutineCheck(routine, fileBytes, disassembler, problems).Run();
  }
  return problems;
}

}  // namespace q7lib
