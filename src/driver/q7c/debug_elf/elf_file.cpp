// The ELF32 i386 container: the image as one loaded section at its
// run-time address, so that gdb's addresses are the program's offsets, the
// symbols with their sizes, the DWARF sections, and an inline script that
// sets gdb's architecture to the 8086 when the file is loaded.
#include <algorithm>
#include <string>

#include "driver/q7c/debug_elf/byte_output.h"
#include "driver/q7c/debug_elf/debug_program.h"
#include "driver/q7c/debug_elf/dwarf_sections.h"

namespace q7c::debug {
namespace {

constexpr uint16_t kTypeExecutable = 2, kMachine386 = 3;
constexpr uint32_t kSectionProgBits = 1, kSectionSymtab = 2, kSectionStrtab = 3;
constexpr uint32_t kFlagWrite = 1, kFlagAlloc = 2, kFlagExec = 4;
constexpr uint8_t kSymbolObject = 1, kSymbolFunction = 2, kBindGlobal = 1;
constexpr uint32_t kHeaderSize = 52, kProgramHeaderSize = 32, kSectionHeaderSize = 40, kSymbolSize = 16;
// An inline Python script (gdb knows no other kind of inline script): its
// name on the first line, then its text.
constexpr uint8_t kInlinePythonScript = 4;
constexpr const char* kArchitectureScript =
    "q7-8086\nimport gdb\ngdb.execute('set osabi none')\ngdb.execute('set architecture i8086')\n";

struct Section {
  std::string name;
  uint32_t type = kSectionProgBits;
  uint32_t flags = 0;
  uint32_t address = 0;
  std::vector<uint8_t> bytes;
  uint32_t link = 0, info = 0, alignment = 1, entrySize = 0;
  uint32_t offset = 0;  // in the file, when laid out
};

class StringTable {
 public:
  StringTable() { bytes_.U8(0); }
  uint32_t Add(const std::string& s) {
    uint32_t at = static_cast<uint32_t>(bytes_.Size());
    bytes_.String(s);
    return at;
  }
  const std::vector<uint8_t>& Data() const { return bytes_.Data(); }

 private:
  ByteOutput bytes_;
};

void AddSymbol(ByteOutput& symbols, StringTable& names, const std::string& name, uint32_t value, uint32_t size,
               uint8_t type) {
  symbols.U32(names.Add(name));
  symbols.U32(value);
  symbols.U32(size);
  symbols.U8(static_cast<uint8_t>(kBindGlobal << 4 | type));
  symbols.U8(0);   // default visibility
  symbols.U16(1);  // in the image's section
}

}  // namespace

std::vector<uint8_t> WriteElf(const DebugProgram& program) {
  LineSection lines = WriteLines(program);
  InfoSections info = WriteInfo(program, lines.unitOffsets);

  ByteOutput symbols;
  StringTable names;
  symbols.Bytes(std::vector<uint8_t>(kSymbolSize, 0));
  for (const Subroutine& s : program.subroutines) AddSymbol(symbols, names, s.name, s.low, s.high - s.low, kSymbolFunction);
  for (const Routine& r : program.routines) AddSymbol(symbols, names, r.name, r.low, r.high - r.low, kSymbolFunction);
  for (const Variable& v : program.variables) AddSymbol(symbols, names, v.name, v.address, v.size, kSymbolObject);

  ByteOutput script;
  script.U8(kInlinePythonScript);
  script.String(kArchitectureScript);

  std::vector<Section> sections(1);  // the null section
  sections.push_back({".text", kSectionProgBits, kFlagAlloc | kFlagExec | kFlagWrite, program.loadAddress, program.image});
  sections.push_back({".debug_abbrev", kSectionProgBits, 0, 0, info.abbrev});
  sections.push_back({".debug_info", kSectionProgBits, 0, 0, info.info});
  sections.push_back({".debug_line", kSectionProgBits, 0, 0, lines.bytes});
  sections.push_back({".debug_ranges", kSectionProgBits, 0, 0, info.ranges});
  sections.push_back({".debug_loc", kSectionProgBits, 0, 0, info.locations});
  sections.push_back({".debug_frame", kSectionProgBits, 0, 0, WriteFrames(program)});
  sections.push_back({".debug_gdb_scripts", kSectionProgBits, 0, 0, script.Data()});
  const uint32_t symtabIndex = static_cast<uint32_t>(sections.size());
  sections.push_back({".symtab", kSectionSymtab, 0, 0, symbols.Data(), symtabIndex + 1, 1, 4, kSymbolSize});
  sections.push_back({".strtab", kSectionStrtab, 0, 0, names.Data()});
  StringTable sectionNames;
  std::vector<uint32_t> nameOffsets;
  for (const Section& s : sections) nameOffsets.push_back(s.name.empty() ? 0 : sectionNames.Add(s.name));
  nameOffsets.push_back(sectionNames.Add(".shstrtab"));
  sections.push_back({".shstrtab", kSectionStrtab, 0, 0, sectionNames.Data()});

  // The image lies at the file offset equal to its address, as a loader maps it.
  uint32_t offset = std::max<uint32_t>(kHeaderSize + kProgramHeaderSize, program.loadAddress);
  for (size_t i = 1; i < sections.size(); ++i) {
    sections[i].offset = offset;
    offset += static_cast<uint32_t>(sections[i].bytes.size());
  }
  offset = (offset + 3) & ~3u;
  const uint32_t sectionHeadersAt = offset;

  ByteOutput out;
  out.U8(0x7F), out.U8('E'), out.U8('L'), out.U8('F');
  out.U8(1), out.U8(1), out.U8(1);  // 32-bit, little-endian, version 1
  while (out.Size() < 16) out.U8(0);
  out.U16(kTypeExecutable);
  out.U16(kMachine386);
  out.U32(1);
  out.U32(program.loadAddress);  // entry
  out.U32(kHeaderSize);          // program headers
  out.U32(sectionHeadersAt);
  out.U32(0);  // flags
  out.U16(kHeaderSize), out.U16(kProgramHeaderSize), out.U16(1);
  out.U16(kSectionHeaderSize), out.U16(static_cast<uint32_t>(sections.size()));
  out.U16(static_cast<uint32_t>(sections.size() - 1));  // the section names' section
  // One loadable segment: the image, readable, writable and executable.
  const Section& text = sections[1];
  out.U32(1), out.U32(text.offset), out.U32(text.address), out.U32(text.address);
  out.U32(static_cast<uint32_t>(text.bytes.size())), out.U32(static_cast<uint32_t>(text.bytes.size()));
  out.U32(7), out.U32(1);
  while (out.Size() < text.offset) out.U8(0);
  for (size_t i = 1; i < sections.size(); ++i) out.Bytes(sections[i].bytes);
  out.PadTo(4);
  for (size_t i = 0; i < sections.size(); ++i) {
    const Section& s = sections[i];
    const bool null = i == 0;
    out.U32(null ? 0 : nameOffsets[i]);
    out.U32(null ? 0 : s.type);
    out.U32(s.flags), out.U32(s.address), out.U32(null ? 0 : s.offset);
    out.U32(static_cast<uint32_t>(s.bytes.size()));
    out.U32(s.link), out.U32(s.info), out.U32(null ? 0 : s.alignment), out.U32(s.entrySize);
  }
  return out.Data();
}

}  // namespace q7c::debug
