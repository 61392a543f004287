#include "driver/q7c/library_hazards.h"

#include "q7lib/code_hazards.h"
#include "q7lib/disassembler.h"
#include "q7lib/library_file.h"

namespace q7c {
namespace {

// The routine whose record or code holds the file offset.
std::string RoutineAt(const q7lib::LibraryFile& file, std::size_t offset) {
  for (const q7lib::NameRecord& record : file.records) {
    if (offset >= record.offset && offset < record.codeOffset + record.codeSize) return record.name;
  }
  return "";
}

}  // namespace

std::vector<q7::LibraryFinding> LibraryInspection::Check(std::span<const uint8_t> bytes) const {
  q7lib::LibraryFile file = q7lib::ParseLibrary(bytes);
  // The code is looked into only when every record holds, as the check does.
  if (file.Valid()) {
    std::vector<q7lib::Problem> hazards = q7lib::FindCodeHazards(file, bytes, q7lib::Disassembler());
    file.problems.insert(file.problems.end(), hazards.begin(), hazards.end());
  }
  std::vector<q7::LibraryFinding> findings;
  for (const q7lib::Problem& problem : file.problems)
    findings.push_back({RoutineAt(file, problem.offset), problem.offset, problem.message});
  return findings;
}

}  // namespace q7c
