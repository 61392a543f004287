/*
 * Formats what has been read from a library as text on a stream the caller passes in: a table of
 * routines, the problems found, a one-line verdict or a routine's code. Nothing is kept between
 * calls, so they can come in any order. Disassembly also takes the file's raw bytes, cuts the
 * routine out by its record's offset and size, and sends both that code and the bytes of its link
 * frame through one line writer, which keeps their columns aligned.
 */
#include "q7lib/report.h"

#include <cstdio>
#include <optional>

#include "q7lib/link_frame.h"
#include "libraries/inspection/text_format.h"

namespace q7lib {
namespace {

// Only a count of exactly 1 stays singular, so 0 gives "0 bytes"; the noun must form its plural
// with a plain s.
std::string Counted(std::size_t count, const std::string& singular) {
  return std::to_string(count) + " " + singular + (count == 1 ? "" : "s");
}

std::string BytesText(std::span<const uint8_t> bytes) {
  std::string text;
  for (uint8_t b : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X ", b);
    text += pair;
  }
  // Each byte left a trailing space; an empty span left no text, and pop_back on an empty string
  // is undefined.
  if (!text.empty()) text.pop_back();
  return text;
}

// "  0111  89 46 00                 mov word ptr [bp], ax"; a line without an
// address is one that the linking adds.
void WriteInstruction(std::ostream& out, std::optional<uint16_t> address, const InstructionLine& line,
                      const char* note = "") {
  // Stays empty without an address, so the padding still fills the column.
  char at[8] = "";
  if (address) std::snprintf(at, sizeof at, "%04X", *address);
  char text[160];
  // The 23 columns hold eight bytes: 16 digits and 7 spaces.
  std::snprintf(text, sizeof text, "  %-4s  %-23s  %s", at, BytesText(line.bytes).c_str(), line.text.c_str());
  out << text;
  if (*note != '\0') out << "    ; " << note;
  out << '\n';
}

void WriteLinked(std::ostream& out, const Disassembler& disassembler, const std::vector<uint8_t>& bytes,
                 const char* note) {
  for (const InstructionLine& line : disassembler.Decode(bytes, 0)) {
    WriteInstruction(out, std::nullopt, line, note);
    // Only the first line of the run carries the note.
    note = "";
  }
}

}  // namespace

void WriteListing(std::ostream& out, const std::string& fileName, const LibraryFile& file) {
  out << fileName << ": " << Counted(file.fileSize, "byte");
  if (file.hasHeader) out << ", chain head " << HexWord(file.chainHead);
  out << '\n';
  if (!file.records.empty()) {
    out << "record  code   size  priority  params  name\n";
    for (const NameRecord& r : file.records) {
      char line[64];
      std::snprintf(line, sizeof line, "%-6s  %-5s %5zu  %8u  %6u  ", HexWord(r.offset).c_str(),
                    HexWord(r.codeOffset).c_str(), r.codeSize, r.priority, r.paramBytes);
      // The name bypasses the fixed buffer, so its length can't cut the row short.
      out << line << DisplayName(r.name) << '\n';
    }
  }
  std::size_t codeBytes = 0;
  for (const NameRecord& r : file.records) codeBytes += r.codeSize;
  out << Counted(file.records.size(), "routine") << ", " << Counted(codeBytes, "byte") << " of code";
  // The comparison also keeps the unsigned subtraction from wrapping, and the empty test must
  // precede front().
  if (!file.records.empty() && file.records.front().offset > kHeaderSize) {
    out << ", " << Counted(file.records.front().offset - kHeaderSize, "byte") << " before the first record";
  }
  out << '\n';
}

void WriteProblems(std::ostream& out, const std::string& fileName, const std::vector<Problem>& problems) {
  for (const Problem& p : problems) {
    out << fileName << ": " << HexWord(p.offset) << ": "
        << (p.severity == Problem::Severity::Error ? "error: " : "warning: ") << p.message << '\n';
  }
}

void WriteCheckSummary(std::ostream& out, const std::string& fileName, const LibraryFile& file) {
  out << fileName << ": ";
  if (file.Valid()) {
    out << "valid, " << Counted(file.records.size(), "routine");
  } else {
    out << Counted(file.ErrorCount(), "error");
  }
  // Warnings don't decide the verdict, so a valid file can list them too.
  if (file.WarningCount() > 0) out << ", " << Counted(file.WarningCount(), "warning");
  out << '\n';
}

void WriteDisassembly(std::ostream& out, const NameRecord& routine, std::span<const uint8_t> fileBytes,
                      const Disassembler& disassembler, bool linked) {
  const std::size_t address = routine.codeOffset + kImageBase;
  out << '\n'
      << DisplayName(routine.name) << ": record " << HexWord(routine.offset) << ", "
      << Counted(routine.codeSize, "byte") << " of code at " << HexWord(address) << ", priority "
      << unsigned{routine.priority} << ", " << Counted(routine.paramBytes, "parameter byte") << '\n';
  const LinkFrame frame = FrameFor(routine.paramBytes);
  // A routine without code gets the linking remark but no frame lines.
  const bool framed = linked && routine.codeSize > 0;
  if (linked) out << "  ; " << HowLinked(frame, routine.codeSize, routine.paramBytes) << '\n';
  if (framed) WriteLinked(out, disassembler, frame.entry, "entry added when linked");
  // The record must come from these same bytes: subspan doesn't check that offset and size fit.
  const auto code = fileBytes.subspan(routine.codeOffset, routine.codeSize);
  for (const InstructionLine& line : disassembler.Decode(code, static_cast<uint16_t>(address))) {
    WriteInstruction(out, line.address, line);
  }
  if (framed) WriteLinked(out, disassembler, frame.exit, "exit added when linked");
}

}  // namespace q7lib
