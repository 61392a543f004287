// .debug_info, .debug_abbrev, .debug_ranges and .debug_loc: a compile unit
// per source file with its subroutines, its global variables at their
// addresses, and the types they need: a 16-bit word, a byte, and arrays of
// bytes. A subroutine's frame base is the caller's BP (the CFA of the
// frames), so a parameter's place is known at every byte; its value is
// there once the entry code has stored it, and only then shown.
#include <map>

#include "driver/q7c/debug_elf/byte_output.h"
#include "driver/q7c/debug_elf/dwarf_sections.h"
#include "driver/q7c/debug_elf/frame_shape.h"

namespace q7c::debug {
namespace {

// gdb reads expressions as C's and shows byte arrays as numbers, indexed from 0.
constexpr uint16_t kLanguageC89 = 0x01;

constexpr uint8_t kTagArray = 0x01, kTagFormalParameter = 0x05, kTagCompileUnit = 0x11,
                  kTagSubrange = 0x21, kTagBaseType = 0x24, kTagSubprogram = 0x2e, kTagVariable = 0x34;
constexpr uint8_t kAtLocation = 0x02, kAtName = 0x03, kAtByteSize = 0x0b, kAtStmtList = 0x10,
                  kAtLowPc = 0x11, kAtHighPc = 0x12, kAtLanguage = 0x13, kAtCompDir = 0x1b,
                  kAtProducer = 0x25, kAtUpperBound = 0x2f, kAtLowerBound = 0x22, kAtDeclFile = 0x3a, kAtDeclLine = 0x3b,
                  kAtEncoding = 0x3e, kAtExternal = 0x3f, kAtFrameBase = 0x40, kAtType = 0x49,
                  kAtRanges = 0x55;
constexpr uint8_t kFormAddr = 0x01, kFormData2 = 0x05, kFormData4 = 0x06, kFormString = 0x08,
                  kFormData1 = 0x0b, kFormRef4 = 0x13, kFormSecOffset = 0x17, kFormExprloc = 0x18,
                  kFormFlagPresent = 0x19;
constexpr uint8_t kAteSigned = 0x05, kAteUnsigned = 0x08;
constexpr uint8_t kOpAddr = 0x03, kOpFbreg = 0x91, kOpCallFrameCfa = 0x9c;

enum Abbrev : uint8_t { kUnit = 1, kBase, kArray, kSubrange, kGlobal, kSub, kArgument, kLocal, kArgumentListed, kLocalListed };

void WriteAbbrevs(ByteOutput& a) {
  auto entry = [&](Abbrev code, uint8_t tag, bool children, std::initializer_list<std::pair<uint8_t, uint8_t>> attrs) {
    a.Uleb(code), a.Uleb(tag), a.U8(children ? 1 : 0);
    for (auto [at, form] : attrs) a.Uleb(at), a.Uleb(form);
    a.U8(0), a.U8(0);
  };
  entry(kUnit, kTagCompileUnit, true,
        {{kAtProducer, kFormString}, {kAtLanguage, kFormData2}, {kAtName, kFormString}, {kAtCompDir, kFormString},
         {kAtLowPc, kFormAddr}, {kAtRanges, kFormSecOffset}, {kAtStmtList, kFormSecOffset}});
  entry(kBase, kTagBaseType, false, {{kAtName, kFormString}, {kAtEncoding, kFormData1}, {kAtByteSize, kFormData1}});
  entry(kArray, kTagArray, true, {{kAtType, kFormRef4}});
  entry(kSubrange, kTagSubrange, false, {{kAtLowerBound, kFormData1}, {kAtUpperBound, kFormData4}});
  const std::initializer_list<std::pair<uint8_t, uint8_t>> variable = {
      {kAtName, kFormString}, {kAtDeclFile, kFormData1}, {kAtDeclLine, kFormData4}, {kAtType, kFormRef4},
      {kAtLocation, kFormExprloc}};
  entry(kGlobal, kTagVariable, false,
        {{kAtName, kFormString}, {kAtDeclFile, kFormData1}, {kAtDeclLine, kFormData4}, {kAtType, kFormRef4},
         {kAtExternal, kFormFlagPresent}, {kAtLocation, kFormExprloc}});
  entry(kSub, kTagSubprogram, true,
        {{kAtName, kFormString}, {kAtDeclFile, kFormData1}, {kAtDeclLine, kFormData4}, {kAtLowPc, kFormAddr},
         {kAtHighPc, kFormData4}, {kAtFrameBase, kFormExprloc}, {kAtExternal, kFormFlagPresent}});
  entry(kArgument, kTagFormalParameter, false, variable);
  entry(kLocal, kTagVariable, false, variable);
  const std::initializer_list<std::pair<uint8_t, uint8_t>> listed = {
      {kAtName, kFormString}, {kAtDeclFile, kFormData1}, {kAtDeclLine, kFormData4}, {kAtType, kFormRef4},
      {kAtLocation, kFormSecOffset}};
  entry(kArgumentListed, kTagFormalParameter, false, listed);
  entry(kLocalListed, kTagVariable, false, listed);
  a.U8(0);
}

class UnitWriter {
 public:
  UnitWriter(ByteOutput& out, size_t unitStart) : out_(out), unitStart_(unitStart) {}

  // The type of a variable of `size` bytes, written on first use.
  uint32_t TypeOf(uint32_t size) {
    if (size == 2) return Base("word", kAteSigned, 2, word_);
    if (size == 1) return Base("byte", kAteUnsigned, 1, byte_);
    auto found = arrays_.find(size);
    if (found != arrays_.end()) return found->second;
    const uint32_t element = TypeOf(1);
    const uint32_t at = Here();
    out_.Uleb(kArray), out_.U32(element);
    out_.Uleb(kSubrange), out_.U8(0), out_.U32(size - 1);
    out_.U8(0);
    return arrays_[size] = at;
  }
  uint32_t Here() const { return static_cast<uint32_t>(out_.Size() - unitStart_); }

 private:
  uint32_t Base(const char* name, uint8_t encoding, uint8_t size, uint32_t& known) {
    if (known != 0) return known;
    known = Here();
    out_.Uleb(kBase), out_.String(name), out_.U8(encoding), out_.U8(size);
    return known;
  }

  ByteOutput& out_;
  size_t unitStart_;
  uint32_t word_ = 0, byte_ = 0;
  std::map<uint32_t, uint32_t> arrays_;
};

std::vector<uint8_t> Expression(std::initializer_list<uint8_t> head, ByteOutput tail = {}) {
  std::vector<uint8_t> e(head);
  e.insert(e.end(), tail.Data().begin(), tail.Data().end());
  return e;
}

void WriteVariable(ByteOutput& out, UnitWriter& unit, Abbrev abbrev, const Variable& v, std::vector<uint8_t> location) {
  // Types first: a DIE refers to them by their offset.
  const uint32_t type = unit.TypeOf(v.size);
  out.Uleb(abbrev), out.String(v.name), out.U8(1), out.U32(v.at.line), out.U32(type);
  out.Uleb(static_cast<uint32_t>(location.size())), out.Bytes(location);
}

// A variable whose location holds from `from` to `to` only: an entry of .debug_loc.
void WriteListedVariable(ByteOutput& out, ByteOutput& locations, UnitWriter& unit, Abbrev abbrev, const Variable& v,
                         uint16_t from, uint16_t to, const std::vector<uint8_t>& location) {
  const uint32_t type = unit.TypeOf(v.size);
  out.Uleb(abbrev), out.String(v.name), out.U8(1), out.U32(v.at.line), out.U32(type);
  out.U32(static_cast<uint32_t>(locations.Size()));
  locations.U32(from), locations.U32(to);
  locations.U16(static_cast<uint32_t>(location.size())), locations.Bytes(location);
  locations.U32(0), locations.U32(0);
}

std::vector<uint8_t> AtAddress(uint16_t address) {
  ByteOutput a;
  a.U32(address);
  return Expression({kOpAddr}, a);
}

void WriteUnit(ByteOutput& out, ByteOutput& ranges, ByteOutput& locations, const DebugProgram& program, uint16_t file,
               uint32_t lineOffset) {
  const size_t start = out.Size();
  out.U32(0);  // unit length, patched
  out.U16(4);  // version
  out.U32(0);  // the abbreviations, at the start of their section
  out.U8(4);   // address size
  out.Uleb(kUnit);
  out.String(program.producer);
  out.U16(kLanguageC89);
  out.String(program.files[file]);
  out.String(program.folder);
  out.U32(0);  // the base of the ranges: they are addresses
  out.U32(static_cast<uint32_t>(ranges.Size()));
  for (auto [begin, end] : CodeRangesOf(program, file)) ranges.U32(begin), ranges.U32(end);
  ranges.U32(0), ranges.U32(0);
  out.U32(lineOffset);

  UnitWriter unit(out, start);
  for (const Variable& v : program.variables) {
    if (v.at.file == file) WriteVariable(out, unit, kGlobal, v, AtAddress(v.address));
  }
  for (const Subroutine& sub : program.subroutines) {
    if (sub.at.file != file) continue;
    const FrameShape shape = ShapeOf(program, sub.low, sub.high);
    for (const Parameter& p : sub.parameters) unit.TypeOf(p.size);
    out.Uleb(kSub), out.String(sub.name), out.U8(1), out.U32(sub.at.line);
    out.U32(sub.low), out.U32(static_cast<uint32_t>(sub.high - sub.low));
    const std::vector<uint8_t> frameBase = {kOpCallFrameCfa};
    out.Uleb(static_cast<uint32_t>(frameBase.size())), out.Bytes(frameBase);
    for (const Parameter& p : sub.parameters) {
      if (shape.kind == FrameShape::Kind::Dynamic) {
        // BP lies the frame's size below the caller's.
        ByteOutput displacement;
        displacement.Sleb(static_cast<int16_t>(p.address) - static_cast<int32_t>(shape.frameSize));
        WriteListedVariable(out, locations, unit, p.argument ? kArgumentListed : kLocalListed, p, shape.bodyAt,
                            sub.high, Expression({kOpFbreg}, displacement));
      } else {
        // A static frame's parameters have addresses of their own.
        WriteVariable(out, unit, p.argument ? kArgument : kLocal, p, AtAddress(p.address));
      }
    }
    out.U8(0);
  }
  out.U8(0);
  out.Patch32(start, static_cast<uint32_t>(out.Size() - start - 4));
}

}  // namespace

InfoSections WriteInfo(const DebugProgram& program, const std::vector<uint32_t>& lineOffsets) {
  ByteOutput info, abbrev, ranges, locations;
  WriteAbbrevs(abbrev);
  for (uint16_t file = 0; file < program.files.size(); ++file)
    WriteUnit(info, ranges, locations, program, file, lineOffsets[file]);
  return {info.Data(), abbrev.Data(), ranges.Data(), locations.Data()};
}

}  // namespace q7c::debug
