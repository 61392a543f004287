/*
 * Builds the DebugProgram that the ELF and DWARF writers read from a compile's result. The
 * result's file list goes in first, because line entries carry indexes into it; symbols then look
 * their files up by name and may append more. Placements are turned into holes next, and these are
 * sorted before the line entries are cut by them. Subroutines and variables come last, each with
 * its place in the source.
 */
#include "driver/q7c/debug_elf/from_result.h"

#include <algorithm>

#include "platform/files.h"

namespace q7c::debug {
namespace {

using Kind = decltype(q7::compiler::Placement::Kind);

// The host's name of a file the compile opened as DOS does ("tools.Q7" for
// tools.q7), so that a debugger finds it and one file makes one unit.
std::string HostName(const std::string& file) { return q7::platform::ResolveDosPath(file).value_or(file); }

// The lookup compares resolved host names, so two spellings that resolve alike share an index. New
// names go only at the end, which keeps the indexes already stored in rows and symbols valid.
uint16_t FileIndex(DebugProgram& program, const std::string& opened) {
  const std::string file = HostName(opened);
  auto found = std::find(program.files.begin(), program.files.end(), file);
  if (found != program.files.end()) return static_cast<uint16_t>(found - program.files.begin());
  program.files.push_back(file);
  return static_cast<uint16_t>(program.files.size() - 1);
}

bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// Adds the row, less the parts that lie in one of the holes (sorted).
void AddRow(std::vector<LineRow>& rows, LineRow row, const std::vector<std::pair<uint32_t, uint32_t>>& holes) {
  // The row's start only moves forward, which is why the holes must be sorted. A row 0100 to 0110
  // with a hole 0104 to 0108 stores 0100 to 0104, then goes on as 0108 to 0110.
  for (auto [from, to] : holes) {
    if (to <= row.address || from >= row.end) continue;
    if (from > row.address) rows.push_back({row.address, static_cast<uint16_t>(from), row.at});
    // A hole's end is 32 bits wide and may lie past the row, so it is capped before it is narrowed
    // to 16 bits.
    row.address = static_cast<uint16_t>(std::min<uint32_t>(to, row.end));
    if (row.address >= row.end) return;
  }
  // Runs of one line that follow each other make one row.
  if (!rows.empty() && rows.back().end == row.address && rows.back().at.file == row.at.file &&
      rows.back().at.line == row.at.line) {
    rows.back().end = row.end;
  } else {
    rows.push_back(row);
  }
}

}  // namespace

DebugProgram FromResult(const q7::compiler::Result& result, const std::string& folder, const std::string& producer) {
  DebugProgram program;
  program.image = result.Image;
  program.loadAddress = result.LoadAddress;
  program.folder = folder;
  program.producer = producer;
  for (const std::string& file : result.Lines.Files) program.files.push_back(HostName(file));

  std::vector<std::pair<uint32_t, uint32_t>> holes;
  for (const q7::compiler::Placement& p : result.Placements) {
    // Copied routines make no hole: their bytes stay with the statement that placed them.
    if (p.Kind == Kind::Variable || p.Kind == Kind::RoutineCalled) holes.emplace_back(p.Address, p.Address + p.Size);
    if (p.Kind == Kind::RoutineCalled && p.Size > 0)
      program.routines.push_back({p.Name, p.Address, static_cast<uint16_t>(p.Address + p.Size)});
  }
  std::sort(holes.begin(), holes.end());
  for (const q7::compiler::LineEntry& e : result.Lines.Entries) {
    const uint32_t address = result.LoadAddress + e.Offset;
    if (e.Size == 0 || address + e.Size > 0x10000) continue;
    AddRow(program.lines,
           {static_cast<uint16_t>(address), static_cast<uint16_t>(address + e.Size), {e.File, e.Line}}, holes);
  }

  for (const q7::compiler::Symbol& s : result.Symbols) {
    // A symbol without bytes or without a source line is left out, and its file is not added on
    // its account.
    if (s.Size == 0 || s.Line == 0) continue;
    const Location at{FileIndex(program, s.File), s.Line};
    if (s.Kind == q7::compiler::SymbolKind::Variable) {
      program.variables.push_back({s.Name, at, s.Address, s.Size});
    } else if (s.Kind == q7::compiler::SymbolKind::Subroutine) {
      Subroutine sub{s.Name, at, s.Address, static_cast<uint16_t>(s.Address + s.Size), {}, SameName(s.Name, "main")};
      for (const q7::compiler::Parameter& p : s.Parameters) {
        Parameter parameter;
        parameter.name = p.Name;
        // A parameter that names no file of its own is taken to be in its subroutine's file.
        parameter.at = {FileIndex(program, p.File.empty() ? s.File : p.File), p.Line};
        parameter.address = p.Displacement;
        parameter.size = p.Size;
        parameter.argument = p.TakesArgument;
        sub.parameters.push_back(parameter);
      }
      program.subroutines.push_back(std::move(sub));
    }
  }
  return program;
}

}  // namespace q7c::debug
