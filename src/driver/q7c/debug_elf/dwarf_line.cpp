// .debug_line: a line program per source file, each run of a line's code a
// row, each stretch of contiguous runs a sequence of its own, so that the
// bytes of other files and of library routines between them belong to no
// line of this one.
#include <algorithm>
#include <set>

#include "driver/q7c/debug_elf/byte_output.h"
#include "driver/q7c/debug_elf/dwarf_sections.h"
#include "driver/q7c/debug_elf/frame_shape.h"

namespace q7c::debug {
namespace {

constexpr uint8_t kCopy = 0x01, kAdvancePc = 0x02, kAdvanceLine = 0x03, kSetPrologueEnd = 0x0a;
constexpr uint8_t kEndSequence = 0x01, kSetAddress = 0x02;
constexpr uint8_t kOpcodeBase = 13;
constexpr uint8_t kStandardOpcodeLengths[kOpcodeBase - 1] = {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};

struct Row {
  uint16_t address, end;
  uint32_t line;
  bool prologueEnd;
};

// The rows of one file, a row split where a subroutine's body starts so
// that gdb stops there, past the entry code, for a breakpoint on the name.
std::vector<Row> RowsOf(const DebugProgram& program, uint16_t file) {
  std::set<uint16_t> bodies;
  for (const Subroutine& sub : program.subroutines) {
    if (sub.at.file == file) bodies.insert(ShapeOf(program, sub.low, sub.high).bodyAt);
  }
  std::vector<Row> rows;
  for (const LineRow& r : program.lines) {
    if (r.at.file != file || r.end <= r.address) continue;
    auto body = bodies.lower_bound(r.address);
    if (body != bodies.end() && *body > r.address && *body < r.end) {
      rows.push_back({r.address, *body, r.at.line, false});
      rows.push_back({*body, r.end, r.at.line, true});
    } else {
      rows.push_back({r.address, r.end, r.at.line, body != bodies.end() && *body == r.address});
    }
  }
  return rows;
}

void WriteProgram(ByteOutput& out, const DebugProgram& program, uint16_t file) {
  const size_t start = out.Size();
  out.U32(0);  // unit length, patched
  out.U16(4);  // version
  const size_t headerLengthAt = out.Size();
  out.U32(0);  // header length, patched
  out.U8(1);   // minimum instruction length
  out.U8(1);   // operations per instruction
  out.U8(1);   // default is_stmt
  out.U8(static_cast<uint8_t>(-5));  // line base
  out.U8(14);  // line range
  out.U8(kOpcodeBase);
  for (uint8_t length : kStandardOpcodeLengths) out.U8(length);
  out.U8(0);  // no include directories: the names are relative to the unit's folder
  out.String(program.files[file]);
  out.Uleb(0), out.Uleb(0), out.Uleb(0);
  out.U8(0);
  out.Patch32(headerLengthAt, static_cast<uint32_t>(out.Size() - headerLengthAt - 4));

  std::vector<Row> rows = RowsOf(program, file);
  uint32_t line = 1;
  uint32_t address = 0;
  bool inSequence = false;
  auto endSequence = [&](uint16_t end) {
    out.U8(kAdvancePc), out.Uleb(end - address);
    out.U8(0), out.Uleb(1), out.U8(kEndSequence);
    line = 1;
    inSequence = false;
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if (!inSequence) {
      out.U8(0), out.Uleb(5), out.U8(kSetAddress), out.U32(row.address);
      address = row.address;
      inSequence = true;
    }
    if (row.line != line) {
      out.U8(kAdvanceLine), out.Sleb(static_cast<int32_t>(row.line) - static_cast<int32_t>(line));
      line = row.line;
    }
    if (row.prologueEnd) out.U8(kSetPrologueEnd);
    out.U8(kCopy);
    // The next row starts where this one ends, or a new sequence does.
    if (i + 1 < rows.size() && rows[i + 1].address == row.end) {
      out.U8(kAdvancePc), out.Uleb(row.end - row.address);
      address = row.end;
    } else {
      address = row.address;
      endSequence(row.end);
    }
  }
  out.Patch32(start, static_cast<uint32_t>(out.Size() - start - 4));
}

}  // namespace

Ranges CodeRangesOf(const DebugProgram& program, uint16_t file) {
  Ranges ranges;
  for (const LineRow& r : program.lines) {
    if (r.at.file != file || r.end <= r.address) continue;
    if (!ranges.empty() && ranges.back().second == r.address) ranges.back().second = r.end;
    else ranges.emplace_back(r.address, r.end);
  }
  return ranges;
}

LineSection WriteLines(const DebugProgram& program) {
  LineSection section;
  ByteOutput out;
  for (uint16_t file = 0; file < program.files.size(); ++file) {
    section.unitOffsets.push_back(static_cast<uint32_t>(out.Size()));
    WriteProgram(out, program, file);
  }
  section.bytes = out.Data();
  return section;
}

}  // namespace q7c::debug
