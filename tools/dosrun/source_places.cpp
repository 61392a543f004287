/*
 * Reads an ELF file with DWARF line and frame data and turns program offsets into source lines,
 * routine names and caller chains. Parse fills the image, line rows, frame entries and function
 * table once; the lookups afterwards are const and work on those tables without the file. Describe
 * finds the line and routine of the address, then has Unwind recover the caller's registers step
 * by step. Frame programs are stored raw and interpreted during unwinding, so a malformed one
 * surfaces there, not while loading.
 */
#include "dosrun/source_places.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace dosrun {
namespace {

constexpr int kMostCallers = 32;
constexpr uint8_t kRegEsp = 4, kRegEbp = 5, kRegEip = 8;

// Reads little-endian numbers and LEB128 from a section; throws at its end.
class Reader {
 public:
  // Keeps a reference, so the vector must outlive the reader. A start past the end is accepted
  // here and throws at the first read.
  Reader(const std::vector<uint8_t>& bytes, size_t at, size_t end) : bytes_(bytes), at_(at), end_(end) {}
  uint8_t U8() {
    if (at_ >= end_) throw DebugFileError("runs past its end");
    return bytes_[at_++];
  }
  uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
  uint32_t U32() { return U16() | (static_cast<uint32_t>(U16()) << 16); }
  // Takes seven bits per byte, lowest group first, while the top bit is set: 82h 01h gives 2 + (1
  // << 7) = 130. Bits from position 32 up are dropped, but their bytes are still consumed so that
  // the reader stays in step.
  uint32_t Uleb() {
    uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
      uint8_t b = U8();
      if (shift < 32) value |= static_cast<uint32_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return value;
    }
  }
  int32_t Sleb() {
    int32_t value = 0;
    int shift = 0;
    uint8_t b = 0;
    do {
      b = U8();
      if (shift < 32) value |= static_cast<int32_t>(b & 0x7F) << shift;
      shift += 7;
    } while (b & 0x80);
    // Bit 6 of the last byte is the sign: 7Eh reads as 126, then gains -128 and becomes -2.
    if (shift < 32 && (b & 0x40)) value |= -(int32_t{1} << shift);
    return value;
  }
  std::string String() {
    std::string s;
    while (uint8_t c = U8()) s.push_back(static_cast<char>(c));
    return s;
  }
  size_t At() const { return at_; }
  void Skip(size_t n) {
    // Comparing with what is left, instead of adding first, keeps a huge n from wrapping round.
    // ReadLines relies on this: a backward distance, computed as an unsigned difference, becomes
    // huge and throws.
    if (n > end_ - at_) throw DebugFileError("runs past its end");
    at_ += n;
  }
  bool AtEnd() const { return at_ >= end_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_, end_;
};

struct SectionSpan {
  size_t offset = 0, size = 0;
  std::vector<uint8_t> Bytes(const std::vector<uint8_t>& elf) const {
    return std::vector<uint8_t>(elf.begin() + static_cast<std::ptrdiff_t>(offset),
                                elf.begin() + static_cast<std::ptrdiff_t>(offset + size));
  }
};

// A rule for a register of the caller, as the frame instructions give it.
struct Rule {
  // Same keeps the callee's value, Undefined means it cannot be recovered, CfaPlus is the CFA plus
  // offset, and Expression is computed by Evaluate. Both computed kinds give the register's value
  // itself, not the address where it is saved.
  enum Kind { Same, Undefined, CfaPlus, Expression } kind = Same;
  int32_t offset = 0;
  std::vector<uint8_t> expression{};
};

// The few expression operators the frames use, on a stack that starts
// with the CFA.
uint32_t Evaluate(const std::vector<uint8_t>& expression, uint32_t cfa, const FrameRegisters& r,
                  const WordReader& read) {
  // With a CFA of 1000h, plus_uconst 2 makes the top 1002h, and deref_size 2 replaces that with
  // the word read at offset 1002h. minus pops its right operand first.
  std::vector<uint32_t> stack{cfa};
  Reader in(expression, 0, expression.size());
  auto pop = [&] {
    if (stack.empty()) throw DebugFileError("has a frame expression that takes too much");
    uint32_t v = stack.back();
    stack.pop_back();
    return v;
  };
  while (!in.AtEnd()) {
    const uint8_t op = in.U8();
    if (op >= 0x30 && op <= 0x4f) stack.push_back(op - 0x30u);            // lit
    else if (op == 0x70 + kRegEsp) stack.push_back(r.sp + in.Sleb());    // breg esp
    else if (op == 0x70 + kRegEbp) stack.push_back(r.bp + in.Sleb());    // breg ebp
    else if (op == 0x0a) stack.push_back(in.U16());                      // const2u
    else if (op == 0x23) stack.push_back(pop() + in.Uleb());             // plus_uconst
    else if (op == 0x1c) { uint32_t b = pop(), a = pop(); stack.push_back(a - b); }  // minus
    else if (op == 0x22) stack.push_back(pop() + pop());                 // plus
    else if (op == 0x94 && in.U8() == 2) stack.push_back(read(pop() & 0xFFFF));  // deref_size 2
    else throw DebugFileError("has a frame expression q7c does not write");
  }
  return pop();
}

}  // namespace

SourcePlaces SourcePlaces::Load(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DebugFileError("cannot read the debug file " + file);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Parse(bytes, file);
}

SourcePlaces SourcePlaces::Parse(const std::vector<uint8_t>& elf, const std::string& name) {
  try {
    Reader header(elf, 0, elf.size());
    if (elf.size() < 52 || header.U32() != 0x464C457F || elf[4] != 1 || elf[5] != 1)
      throw DebugFileError("is not a 32-bit little-endian ELF file");
    Reader fields(elf, 32, elf.size());
    const uint32_t sectionsAt = fields.U32();
    Reader counts(elf, 46, elf.size());
    const uint16_t entrySize = counts.U16(), count = counts.U16(), namesIndex = counts.U16();
    if (entrySize != 40 || namesIndex >= count) throw DebugFileError("has no section headers");
    auto span = [&](uint32_t index) {
      Reader s(elf, sectionsAt + index * 40u + 16, elf.size());
      SectionSpan result{s.U32(), s.U32()};
      if (result.offset > elf.size() || result.size > elf.size() - result.offset)
        throw DebugFileError("has a section outside the file");
      return result;
    };
    const SectionSpan names = span(namesIndex);
    std::map<std::string, uint32_t> byName;
    for (uint32_t i = 1; i < count; ++i) {
      Reader s(elf, sectionsAt + i * 40u, elf.size());
      Reader nameText(elf, names.offset + s.U32(), names.offset + names.size);
      byName[nameText.String()] = i;
    }
    // Past this check the byName[...] lookups below find their entries instead of inserting index
    // 0.
    for (const char* needed : {".text", ".debug_line", ".debug_frame", ".symtab", ".strtab"}) {
      if (byName.count(needed) == 0) throw DebugFileError(std::string("has no ") + needed + " section");
    }
    SourcePlaces places;
    places.image_ = span(byName[".text"]).Bytes(elf);
    places.ReadLines(span(byName[".debug_line"]).Bytes(elf));
    places.ReadFrames(span(byName[".debug_frame"]).Bytes(elf));
    const std::vector<uint8_t> symbols = span(byName[".symtab"]).Bytes(elf);
    const std::vector<uint8_t> strings = span(byName[".strtab"]).Bytes(elf);
    for (size_t at = 16; at + 16 <= symbols.size(); at += 16) {
      Reader s(symbols, at, symbols.size());
      const uint32_t nameAt = s.U32(), value = s.U32(), size = s.U32();
      if ((s.U8() & 0xF) != 2) continue;  // functions only
      Reader text(strings, nameAt, strings.size());
      places.functions_[value] = {size, text.String()};
    }
    return places;
  } catch (const DebugFileError& error) {
    // Messages thrown while parsing are worded as the rest of a sentence, so this yields, say,
    // "the debug file a.elf has no .text section".
    throw DebugFileError("the debug file " + name + " " + error.what());
  }
}

// Runs each unit's line program as a small state machine of address, file and line. A row is
// emitted with its end equal to its start and gets its real end from the next row or the end of
// the sequence; the rows of a sequence reach rows_ at its end marker.
void SourcePlaces::ReadLines(const std::vector<uint8_t>& section) {
  Reader in(section, 0, section.size());
  while (!in.AtEnd()) {
    const uint32_t length = in.U32();
    const size_t end = in.At() + length;
    Reader unit(section, in.At(), std::min(end, section.size()));
    // Throws on a length that passes the section, and leaves `in` at the next unit whatever `unit`
    // goes on to read.
    in.Skip(length);
    if (unit.U16() != 4) throw DebugFileError("has a line program of another version");
    const uint32_t headerLength = unit.U32();
    const size_t programAt = unit.At() + headerLength;
    const uint8_t minLength = unit.U8();
    unit.U8();
    unit.U8();
    const int8_t lineBase = static_cast<int8_t>(unit.U8());
    const uint8_t lineRange = unit.U8(), opcodeBase = unit.U8();
    std::vector<uint8_t> lengths;
    for (int i = 1; i < opcodeBase; ++i) lengths.push_back(unit.U8());
    while (!unit.String().empty()) {}  // include directories
    std::vector<std::string> files;
    for (std::string file = unit.String(); !file.empty(); file = unit.String()) {
      files.push_back(file);
      unit.Uleb(), unit.Uleb(), unit.Uleb();
    }
    unit.Skip(programAt - unit.At());
    uint32_t address = 0, file = 1;
    int32_t line = 1;
    std::vector<Row> sequence;
    auto emit = [&] {
      // File numbers count from 1 in this version; a number outside the table shows as "?".
      std::string name = file >= 1 && file <= files.size() ? files[file - 1] : "?";
      if (!sequence.empty()) sequence.back().end = address;
      sequence.push_back({address, address, name + ":" + std::to_string(line)});
    };
    while (!unit.AtEnd()) {
      const uint8_t op = unit.U8();
      if (op >= opcodeBase) {
        // A special opcode moves both address and line. With opcodeBase 13, lineBase -5, lineRange
        // 14 and minLength 1, opcode 75 gives adjusted 62: the address grows by 62 / 14 = 4 and
        // the line by -5 + 62 % 14 = 1.
        const uint8_t adjusted = op - opcodeBase;
        address += (adjusted / lineRange) * minLength;
        line += lineBase + adjusted % lineRange;
        emit();
      } else if (op == 0) {
        const uint32_t size = unit.Uleb();
        const size_t next = unit.At() + size;
        const uint8_t sub = unit.U8();
        if (sub == 1) {  // end of sequence
          if (!sequence.empty()) sequence.back().end = address;
          rows_.insert(rows_.end(), sequence.begin(), sequence.end());
          sequence.clear();
          address = 0, file = 1, line = 1;
        } else if (sub == 2) {
          address = unit.U32();
        }
        unit.Skip(next - unit.At());
      } else if (op == 1) {
        emit();
      } else if (op == 2) {
        address += unit.Uleb() * minLength;
      } else if (op == 3) {
        line += unit.Sleb();
      } else if (op == 4) {
        file = unit.Uleb();
      } else if (op == 8) {
        // Advances the address as special opcode 255 would, without changing the line or emitting
        // a row.
        address += ((255 - opcodeBase) / lineRange) * minLength;
      } else if (op == 9) {
        address += unit.U16();
      } else {
        // Other standard opcodes are skipped by their declared operand counts; lengths[0] belongs
        // to opcode 1.
        for (uint8_t i = 0; i < lengths[op - 1]; ++i) unit.Uleb();
      }
    }
  }
  // The sort must be stable because rows of a sequence can share an address: the earlier ones are
  // empty, and Line() takes the last, which has to stay the last emitted.
  std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.address < b.address; });
}

void SourcePlaces::ReadFrames(const std::vector<uint8_t>& section) {
  Reader in(section, 0, section.size());
  while (!in.AtEnd()) {
    const uint32_t length = in.U32();
    const size_t start = in.At();
    Reader entry(section, start, std::min(start + length, section.size()));
    in.Skip(length);
    if (entry.U32() == 0xFFFFFFFF) continue;  // the CIE: its rules start every FDE as q7c writes them
    const uint32_t low = entry.U32(), range = entry.U32();
    // The instructions stay undecoded until Unwind needs them. The Skip above has already thrown
    // if start + length passes the section, so the end iterator lies within it.
    std::vector<uint8_t> program(section.begin() + static_cast<std::ptrdiff_t>(entry.At()),
                                 section.begin() + static_cast<std::ptrdiff_t>(start + length));
    fdes_.push_back({low, low + range, std::move(program)});
  }
}

std::optional<std::string> SourcePlaces::Line(uint32_t offset) const {
  // Finds the first row beyond the offset and steps back one. With rows 100h-103h and 103h-108h,
  // offset 105h falls in the second, while 108h is past its end and gives nothing.
  auto after = std::upper_bound(rows_.begin(), rows_.end(), offset,
                                [](uint32_t a, const Row& r) { return a < r.address; });
  if (after == rows_.begin()) return std::nullopt;
  const Row& row = *(after - 1);
  if (offset >= row.end) return std::nullopt;
  return row.place;
}

std::optional<std::string> SourcePlaces::Routine(uint32_t offset) const {
  // Tries just the nearest function that starts at or below the offset; one of size 0 never
  // matches.
  auto after = functions_.upper_bound(offset);
  if (after == functions_.begin()) return std::nullopt;
  --after;
  if (offset >= after->first + after->second.size) return std::nullopt;
  return after->second.name;
}

std::optional<FrameRegisters> SourcePlaces::Unwind(const FrameRegisters& at, const WordReader& read) const {
  const Fde* fde = nullptr;
  for (const Fde& f : fdes_) {
    if (at.ip >= f.low && at.ip < f.high) fde = &f;
  }
  if (fde == nullptr) return std::nullopt;
  // Run the FDE's instructions up to the address.
  uint8_t cfaRegister = kRegEbp;
  // ReadFrames skips the CIE, so each replay starts from these values: a CFA of BP plus 0 and no
  // register rules.
  uint32_t cfaOffset = 0;
  std::map<uint8_t, Rule> rules;
  Reader in(fde->program, 0, fde->program.size());
  uint32_t location = fde->low;
  while (!in.AtEnd()) {
    const uint8_t op = in.U8();
    uint32_t advance = 0;
    if ((op & 0xC0) == 0x40) advance = op & 0x3F;
    else if (op == 0x02) advance = in.U8();
    else if (op == 0x03) advance = in.U16();
    else if (op == 0x0c) cfaRegister = static_cast<uint8_t>(in.Uleb()), cfaOffset = in.Uleb();
    else if (op == 0x0e) cfaOffset = in.Uleb();
    else if (op == 0x07) rules[static_cast<uint8_t>(in.Uleb())] = {Rule::Undefined};
    else if (op == 0x08) rules[static_cast<uint8_t>(in.Uleb())] = {Rule::Same};
    else if (op == 0x14) {
      uint8_t reg = static_cast<uint8_t>(in.Uleb());
      rules[reg] = {Rule::CfaPlus, static_cast<int32_t>(in.Uleb())};
    } else if (op == 0x16) {
      uint8_t reg = static_cast<uint8_t>(in.Uleb());
      Rule rule{Rule::Expression};
      for (uint32_t n = in.Uleb(); n > 0; --n) rule.expression.push_back(in.U8());
      rules[reg] = rule;
    } else if (op == 0x00) {
      continue;
    } else {
      throw DebugFileError("has a frame instruction q7c does not write");
    }
    if (advance != 0) {
      // Instructions after an advance apply from the new location on. With low 100h, an advance of
      // 1 is taken for ip 101h but ends the loop for ip 100h.
      if (location + advance > at.ip) break;
      location += advance;
    }
  }
  const uint32_t cfa = (cfaRegister == kRegEsp ? at.sp : at.bp) + cfaOffset;
  auto value = [&](uint8_t reg, uint32_t current) -> std::optional<uint32_t> {
    // A register without a rule keeps its current value. Computed values wrap at 64 KB, as offsets
    // in a segment do: CFA FFFEh plus 4 gives 0002h.
    auto found = rules.find(reg);
    if (found == rules.end() || found->second.kind == Rule::Same) return current;
    if (found->second.kind == Rule::Undefined) return std::nullopt;
    if (found->second.kind == Rule::CfaPlus) return (cfa + found->second.offset) & 0xFFFF;
    return Evaluate(found->second.expression, cfa, at, read) & 0xFFFF;
  };
  std::optional<uint32_t> ip = value(kRegEip, at.ip);
  // IP needs a rule of its own: without one it would keep its current value and the chain would
  // repeat the same place. An undefined IP ends the chain.
  if (!ip || rules.count(kRegEip) == 0) return std::nullopt;
  return FrameRegisters{*ip, *value(kRegEsp, at.sp), *value(kRegEbp, at.bp)};
}

std::optional<std::string> SourcePlaces::Describe(FrameRegisters at, const WordReader& read) const {
  std::optional<std::string> line = Line(at.ip);
  if (!line) return std::nullopt;
  std::string text = *line;
  if (std::optional<std::string> routine = Routine(at.ip)) text += " in " + *routine;
  try {
    // The bound ends a chain that loops, as a damaged stack can produce.
    for (int depth = 0; depth < kMostCallers; ++depth) {
      std::optional<FrameRegisters> caller = Unwind(at, read);
      if (!caller) break;
      // The call is the instruction before the return address.
      const uint32_t call = caller->ip - 1;
      std::optional<std::string> callerLine = Line(call);
      if (!callerLine) break;
      text += ", called from " + Routine(call).value_or("?") + " at " + *callerLine;
      at = *caller;
    }
  } catch (const DebugFileError&) {
    // A chain that cannot be followed ends where it is known.
  }
  return text;
}

}  // namespace dosrun
