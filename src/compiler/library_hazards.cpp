/*
 * Keeps what the check finds in a library as it is loaded, and holds the warnings back until the
 * code buffer can tell which routines were copied into the program. A finding is then matched by
 * routine name within the library its code came from.
 */
#include "compiler/library_hazards.h"

#include <cstdio>
#include <set>

#include "parser/context.h"

namespace q7::compiler {

void LibraryHazardWatch::Loaded(Context& ctx, const std::string& path, const std::vector<uint8_t>& bytes) {
  std::vector<LibraryFinding> findings = check_.Check(bytes);
  if (findings.empty()) return;
  libraries_.push_back(Checked{ctx.Libraries.Loaded.back().get(), ctx.Files->Resolve(path).value_or(path),
                               ctx.Sources.Mark(), std::move(findings)});
}

void LibraryHazardWatch::WarnOfLinkedHazards(Context& ctx) const {
  for (const Checked& library : libraries_) {
    const std::vector<uint8_t>& data = library.image->Data;
    std::set<std::string> linked;
    for (const RoutineCopy& copy : ctx.Code->RoutineCopies()) {
      const uint8_t* code = copy.Routine->CodeBytes;
      // The code pointer shows which image a routine was copied from, so a routine of the same
      // name from another library does not count.
      if (code >= data.data() && code < data.data() + data.size()) linked.insert(copy.Routine->Ident.str());
    }
    for (const LibraryFinding& finding : library.findings) {
      if (!finding.Routine.empty() && !linked.count(finding.Routine)) continue;
      char offset[16];
      std::snprintf(offset, sizeof offset, "%04zXh", finding.Offset);
      WarnAt(ctx.Report, WarningKind::LibraryHazard,
             "library " + library.shownPath + " at " + offset + ": " + finding.Message, library.usedAt);
    }
  }
}

}  // namespace q7::compiler
