#include "compiler/placements.h"

#include <algorithm>

#include "libraries/library_records.h"
#include "parser/context.h"

namespace q7::compiler {
namespace {

std::string LibraryOf(const Context& ctx, const q7::Symbol& routine) {
  for (const auto& image : ctx.Libraries.Loaded) {
    const uint8_t* begin = image->Data.data();
    if (routine.CodeBytes >= begin && routine.CodeBytes < begin + image->Data.size()) return image->Ident;
  }
  return "-";
}

// A subroutine or variable of the program (not a routine with its own code).
bool IsPlaced(const Context& ctx, const q7::Symbol& s) {
  if (s.Address == 0 || s.HasCode || s.CodeBytes != nullptr) return false;
  if (s.Kind != q7::SymbolKind::Sub && s.Kind != q7::SymbolKind::Var) return false;
  return s.Address >= ctx.Code->Base() && s.Address < ctx.Code->Here();
}

}  // namespace

std::vector<Placement> PlacementsOf(const Context& ctx) {
  std::vector<Placement> entries;
  if (!ctx.Symbols || !ctx.Code) return entries;
  for (const auto& head : ctx.Symbols->Buckets) {
    for (const q7::Symbol* s = head.get(); s; s = s->Chain.get()) {
      if (!IsPlaced(ctx, *s)) continue;
      entries.push_back({s->Kind == q7::SymbolKind::Var ? PlacementKind::Variable : PlacementKind::Subroutine,
                         s->Ident.str(), s->Address, 0, ""});
    }
  }
  // A library's routines keep their code, not their place, in the symbol
  // table: the name records of the image say where each one lies.
  if (ctx.stmt.Target == TargetKind::Library) {
    for (const LibraryRecord& record : ReadLibraryRecords(ctx.Code->View())) {
      entries.push_back({PlacementKind::Subroutine, record.Name,
                         static_cast<uint16_t>(ctx.Code->Base() + record.CodeOffset),
                         static_cast<uint32_t>(record.CodeSize), ""});
    }
  }
  for (const RoutineCopy& copy : ctx.Code->RoutineCopies()) {
    entries.push_back({copy.InPlace ? PlacementKind::RoutineCopied : PlacementKind::RoutineCalled,
                       copy.Routine->Ident.str(), copy.Address, copy.Size, LibraryOf(ctx, *copy.Routine)});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Placement& a, const Placement& b) { return a.Address < b.Address; });
  // A subroutine or variable reaches to the next thing placed after it
  // (its strings and the routines it called first lie inside).
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].Size != 0) continue;
    uint32_t end = ctx.Code->Here();
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      if (entries[j].Address > entries[i].Address && entries[j].Kind != PlacementKind::RoutineCopied) {
        end = entries[j].Address;
        break;
      }
    }
    entries[i].Size = end - entries[i].Address;
  }
  return entries;
}

}  // namespace q7::compiler
