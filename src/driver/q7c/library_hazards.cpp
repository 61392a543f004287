#include "driver/q7c/library_hazards.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "parser/context.h"
#include "platform/files.h"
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

void LibraryHazardWatch::Loaded(q7::Context& ctx, const std::string& path, const std::vector<uint8_t>& bytes) {
  q7lib::LibraryFile file = q7lib::ParseLibrary(bytes);
  // The code is looked into only when every record holds, as the check does.
  if (file.Valid()) {
    std::vector<q7lib::Problem> hazards = q7lib::FindCodeHazards(file, bytes, q7lib::Disassembler());
    file.problems.insert(file.problems.end(), hazards.begin(), hazards.end());
  }
  if (file.problems.empty()) return;
  // The name the host sees comes from the compile's listings: a folder of
  // many libraries is not listed again for each.
  Checked checked{ctx.Libraries.Loaded.back().get(),
                  q7::platform::ResolveDosPath(path, &ctx.Listings).value_or(path), ctx.Sources.Mark(), {}};
  for (const q7lib::Problem& problem : file.problems) {
    char offset[16];
    std::snprintf(offset, sizeof offset, "%04zXh", problem.offset);
    checked.findings.push_back({RoutineAt(file, problem.offset), std::string("at ") + offset + ": " + problem.message});
  }
  libraries_.push_back(std::move(checked));
}

void LibraryHazardWatch::WarnOfLinkedHazards(q7::Context& ctx) const {
  for (const Checked& library : libraries_) {
    const std::vector<uint8_t>& data = library.image->Data;
    std::set<std::string> linked;
    for (const q7::RoutineCopy& copy : ctx.Code->RoutineCopies()) {
      const uint8_t* code = copy.Routine->CodeBytes;
      if (code >= data.data() && code < data.data() + data.size()) linked.insert(copy.Routine->Ident.str());
    }
    for (const Finding& finding : library.findings) {
      if (!finding.routine.empty() && !linked.count(finding.routine)) continue;
      q7::WarnAt(ctx.Report, q7::WarningKind::LibraryHazard, "library " + library.shownPath + " " + finding.message,
                 library.usedAt);
    }
  }
}

}  // namespace q7c
