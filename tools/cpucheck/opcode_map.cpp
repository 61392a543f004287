/*
 * Builds a Markdown page from the decoder's opcode tables, with a row for each opcode or group
 * member that has a handler. OpcodeMap walks the main table and its groups, then the extended
 * table, and Row renders each entry. Mnemonics come from the compressed suite files and handler
 * names from the C++ source line recorded for the entry, so both must be readable at run time;
 * where a lookup fails, the cell shows "-" or "?".
 */
#include "opcode_map.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "dosrun/cpu/opcode_table.h"
#include "skipped_families.h"

namespace cpucheck {
namespace {

using dosrun::cpu::EntryOrigin;
using dosrun::cpu::OpcodeEntry;

// The mnemonic the suite's cases of that file name (the first word of the
// first case's name); "-" for an opcode the 8086 suite does not cover.
std::string SuiteMnemonic(const std::filesystem::path& suite, const std::string& stem) {
  // Where the core differs from an 8086 by design (80186 instructions in
  // place of aliases), the suite's name is not this core's instruction.
  SuiteFile family;
  // This stand-alone file and case exist to query the skip rules by stem. The shift-count rule
  // reads cx with at(), which throws if the register is absent, and a count of 0 keeps D2 and D3
  // from matching it.
  family.stem = stem;
  SuiteCase any;
  any.initial.regs["cx"] = 0;
  // The case has no memory and no instruction bytes, so the divide-error and REP rules cannot
  // match. "60" gives "-" here, while "F7.7" goes on to its file.
  if (SkippedFamilyOf(family, any)) return "-";
  gzFile file = gzopen((suite / (stem + ".json.gz")).c_str(), "rb");
  if (!file) return "-";
  // Searching at most the first 4095 decompressed bytes saves unpacking the whole file; a name
  // that starts later gives "-".
  char head[4096];
  const int n = gzread(file, head, sizeof head - 1);
  gzclose(file);
  if (n <= 0) return "-";
  // The capture ends at the first character other than a lower-case letter or digit, so "name":
  // "add byte" gives "add".
  static const std::regex name(R"re("name"\s*:\s*"([a-z0-9]+))re");
  std::cmatch found;
  const char* begin = head;
  const char* end = head + n;
  if (!std::regex_search(begin, end, found, name)) return "-";
  return found[1].str();
}

// The handler the line of its registration names ("&ReturnNear"), read
// from the source the table was built from.
std::string HandlerAt(const EntryOrigin& origin) {
  // Entries that share a source file share one read of it, kept until the process ends. A file
  // that cannot be opened is kept as having no lines, so its lookups give "?".
  static std::map<std::string, std::vector<std::string>> sources;
  auto [known, added] = sources.try_emplace(origin.file);
  if (added) {
    std::ifstream in(origin.file);
    for (std::string line; std::getline(in, line);) known->second.push_back(line);
  }
  if (origin.line == 0 || origin.line > known->second.size()) return "?";
  static const std::regex handler(R"(&([A-Za-z_][A-Za-z0-9_]*(<[^>]*>)?))");
  std::smatch found;
  const std::string& line = known->second[origin.line - 1];
  if (!std::regex_search(line, found, handler)) return "?";
  return found[1].str();
}

// The leading zero matters, because the result also forms the suite's file names: 5 gives "05".
std::string Hex(unsigned value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

std::string Row(const std::string& opcode, const std::string& mnemonic, const OpcodeEntry& entry,
                const EntryOrigin& origin) {
  const std::string file = std::filesystem::path(origin.file ? origin.file : "?").filename().string();
  return "| " + opcode + " | " + mnemonic + " | " + HandlerAt(origin) + " | " + file + " |" +
         (entry.endsBlock ? " ends block |" : " |") + "\n";
}

}  // namespace

std::string OpcodeMap(const std::filesystem::path& suite) {
  const dosrun::cpu::OpcodeTable& table = dosrun::cpu::Opcodes();
  std::string text =
      "# The runner core's opcode map\n"
      "\n"
      "Every opcode the decoder's table knows, with the handler that runs it and the\n"
      "file of that handler's family (`tools/dosrun/cpu/`). The mnemonic is the one\n"
      "the 8086 single-step suite gives its cases (`-`: the suite has no file of it,\n"
      "or its 8086 instruction is not this core's).\n"
      "Prefixes (26h, 2Eh, 36h, 3Eh, F0h-F3h) and the 0Fh escape are read by\n"
      "`decoder.cpp` itself. Made from the table by\n"
      "`cpucheck --opcode-map tests/cpu/8086`; the test `cpu.opcode_map` holds this\n"
      "page against the table, so a change to the table comes with this page.\n"
      "\n"
      "| opcode | mnemonic | handler | file | block |\n"
      "|---|---|---|---|---|\n";
  for (unsigned op = 0; op < 256; ++op) {
    const OpcodeEntry& entry = table.main[op];
    if (entry.operands == dosrun::cpu::Operands::Group) {
      for (unsigned reg = 0; reg < 8; ++reg) {
        const OpcodeEntry& member = table.group[op][reg];
        if (!member.run) continue;
        // For opcode F6h and reg 7 the suite's stem is "F6.7", while the row shows "F6 /7".
        const std::string stem = Hex(op) + "." + std::to_string(reg);
        text += Row(Hex(op) + " /" + std::to_string(reg), SuiteMnemonic(suite, stem), member,
                    table.groupOrigin[op][reg]);
      }
    } else if (entry.run) {
      text += Row(Hex(op), SuiteMnemonic(suite, Hex(op)), entry, table.mainOrigin[op]);
    }
  }
  for (unsigned op = 0; op < 256; ++op) {
    const OpcodeEntry& entry = table.extended[op];
    if (entry.run) text += Row("0F " + Hex(op), "-", entry, table.extendedOrigin[op]);
  }
  return text;
}

}  // namespace cpucheck
