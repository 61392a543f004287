#include "driver/q7c/link_map.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "parser/context.h"
#include "q7lib/library_file.h"
#include "scanner/keyword_list.h"

namespace q7c {
namespace {

struct Entry {
  uint16_t address;
  uint32_t size;  // 0 until known
  std::string kind;
  std::string name;
  std::string library;
};

std::string LibraryOf(const q7::Context& ctx, const q7::Symbol& routine) {
  for (const auto& image : ctx.Libraries.Loaded) {
    const uint8_t* begin = image->Data.data();
    if (routine.CodeBytes >= begin && routine.CodeBytes < begin + image->Data.size()) return image->Ident;
  }
  return "-";
}

// A subroutine or variable of the program (not a routine with its own code).
bool IsPlaced(const q7::Context& ctx, const q7::Symbol& s) {
  if (s.Address == 0 || s.HasCode || s.CodeBytes != nullptr) return false;
  if (s.Kind != q7::SymbolKind::Sub && s.Kind != q7::SymbolKind::Var) return false;
  return s.Address >= ctx.Code->Base() && s.Address < ctx.Code->Here();
}

}  // namespace

std::string LinkMap(const q7::Context& ctx) {
  std::vector<Entry> entries;
  for (const auto& head : ctx.Symbols->Buckets) {
    for (const q7::Symbol* s = head.get(); s; s = s->Chain.get()) {
      if (IsPlaced(ctx, *s)) entries.push_back({s->Address, 0, s->Kind == q7::SymbolKind::Var ? "var" : "sub", s->Ident.str(), ""});
    }
  }
  // A library's routines keep their code, not their place, in the symbol
  // table: the name records of the image say where each one lies.
  if (ctx.stmt.Target == q7::TargetKind::Library) {
    const std::vector<uint8_t> image = ctx.Code->Image();
    for (const q7lib::NameRecord& record : q7lib::ParseLibrary(image).records) {
      entries.push_back({static_cast<uint16_t>(ctx.Code->Base() + record.codeOffset),
                         static_cast<uint32_t>(record.codeSize), "sub", record.name, ""});
    }
  }
  for (const q7::RoutineCopy& copy : ctx.Code->RoutineCopies()) {
    entries.push_back({copy.Address, copy.Size, copy.InPlace ? "copy" : "call", copy.Routine->Ident.str(),
                       LibraryOf(ctx, *copy.Routine)});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.address < b.address; });
  // A subroutine or variable reaches to the next thing placed after it
  // (its strings and the routines it called first lie inside).
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].size != 0) continue;
    uint32_t end = ctx.Code->Here();
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      if (entries[j].address > entries[i].address && entries[j].kind != "copy") {
        end = entries[j].address;
        break;
      }
    }
    entries[i].size = end - entries[i].address;
  }
  std::string text;
  for (const Entry& e : entries) {
    char head[16];
    std::snprintf(head, sizeof head, "%04X %04X ", e.address, static_cast<unsigned>(e.size));
    text += head + e.kind + " " + e.name + (e.library.empty() ? "" : " " + e.library) + "\n";
  }
  return text;
}

}  // namespace q7c
