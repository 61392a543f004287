#include "libraries/inspection/library_inspection.h"

#include "libraries/inspection/code_hazards.h"
#include "libraries/inspection/disassembler.h"
#include "libraries/inspection/library_file.h"

namespace q7lib {
namespace {

// The routine whose record or code holds the file offset.
std::string RoutineAt(const LibraryFile& file, std::size_t offset) {
  for (const NameRecord& record : file.records) {
    if (offset >= record.offset && offset < record.codeOffset + record.codeSize) return record.name;
  }
  return "";
}

}  // namespace

std::vector<q7::LibraryFinding> LibraryInspection::Check(std::span<const uint8_t> bytes) const {
  LibraryFile file = ParseLibrary(bytes);
  // The code is looked into only when every record holds, as the check does.
  if (file.Valid()) {
    std::vector<Problem> hazards = FindCodeHazards(file, bytes, Disassembler());
    file.problems.insert(file.problems.end(), hazards.begin(), hazards.end());
  }
  std::vector<q7::LibraryFinding> findings;
  for (const Problem& problem : file.problems)
    findings.push_back({RoutineAt(file, problem.offset), problem.offset, problem.message});
  return findings;
}

}  // namespace q7lib
