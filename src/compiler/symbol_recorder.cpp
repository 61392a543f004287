/*
 * Gathers symbols and uses as they are reported and hands them over as the result's tables.
 * Symbols are found again by their address through index_, constants by name through constants_;
 * both lead to positions in entries_, which the recorded uses store too. For a subroutine's
 * parameters the order is Defined, DefaultGiven where there is a default, then Entered, which
 * copies them into the subroutine's entry. Finish comes last, since it needs the placements
 * already in the result and moves the collected data out.
 */
#include "compiler/symbol_recorder.h"

#include <algorithm>

#include "parser/context.h"
#include "platform/file_provider.h"

namespace q7::compiler {
namespace {

// The line feed is left out because CommentAbove has to count line ends while it skips blanks.
bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trimmed(const std::vector<uint8_t>& text, std::size_t from, std::size_t to) {
  while (from < to && (IsBlank(text[from]) || text[from] == '\n')) ++from;
  while (to > from && (IsBlank(text[to - 1]) || text[to - 1] == '\n')) --to;
  return std::string(text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(to));
}

// The library whose image holds the routine's code, "" for none.
std::string LibraryOf(const Context& ctx, const q7::Symbol& routine) {
  // A symbol without a code pointer cannot lie in any image.
  if (!routine.CodeBytes) return "";
  for (const auto& image : ctx.Libraries.Loaded) {
    const uint8_t* begin = image->Data.data();
    if (routine.CodeBytes >= begin && routine.CodeBytes < begin + image->Data.size()) return image->Ident;
  }
  return "";
}

}  // namespace

// Walks backwards from the definition's line, collecting brace comments as long as at most one
// line end separates each from what follows, so a blank line ends the search. For "{a}\n{b}\nX"
// with the offset at X it takes b, then a, and returns "a\nb".
std::string CommentAbove(const std::vector<uint8_t>& text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t at = offset;
  while (at > 0 && text[at - 1] != '\n') --at;  // the start of the definition's line
  std::vector<std::string> comments;            // newest first
  int lineEnds = 0;                             // allowed between a comment and what follows it
  int allowed = 1;
  for (;;) {
    std::size_t p = at;
    lineEnds = 0;
    while (p > 0 && (IsBlank(text[p - 1]) || text[p - 1] == '\n')) {
      if (text[p - 1] == '\n') ++lineEnds;
      --p;
    }
    if (p == 0 || text[p - 1] != '}' || lineEnds > allowed || (comments.empty() && lineEnds == 0)) break;
    // Stops just behind the nearest "{" to the left; reaching 0 means there is none, and the stray
    // "}" ends the search.
    std::size_t open = p - 1;
    while (open > 0 && text[open - 1] != '{') --open;
    if (open == 0) break;
    --open;  // at the "{"
    // Comments already found below the directive are kept.
    if (open + 1 < text.size() && text[open + 1] == '$') break;  // a directive, not a comment
    comments.push_back(Trimmed(text, open + 1, p - 1));
    at = open;
  }
  std::string joined;
  for (auto c = comments.rbegin(); c != comments.rend(); ++c) {
    if (!joined.empty()) joined += '\n';
    joined += *c;
  }
  return joined;
}

SymbolRecorder::SymbolRecorder(Context& ctx) : ctx_(ctx), marks_(*ctx.Files) {}

// A missing mark, or one that cannot be resolved, gives a Place as default-constructed. The
// provider's name for a file is looked up once and cached; if the provider has none, the name in
// the mark is shown.
SymbolRecorder::Place SymbolRecorder::Locate(const std::optional<SourceMark>& at) {
  Place place;
  if (!at) return place;
  std::optional<SourceSpot> spot = marks_.Resolve(*at, false);
  if (!spot) return place;
  auto shown = shownNames_.find(at->file);
  if (shown == shownNames_.end())
    shown = shownNames_.emplace(at->file, ctx_.Files->Resolve(at->file).value_or(at->file)).first;
  place.file = shown->second;
  place.line = spot->line;
  place.column = spot->column;
  return place;
}

void SymbolRecorder::SetPlace(Symbol& out, const std::optional<SourceMark>& at) {
  Place place = Locate(at);
  out.File = place.file;
  out.Line = place.line;
  out.Column = place.column;
}

// Each source is read once and kept. One that cannot be read is kept as empty text, which yields
// no comment.
std::string SymbolRecorder::CommentAbove(const std::optional<SourceMark>& at) {
  if (!at) return "";
  auto text = texts_.find(at->file);
  if (text == texts_.end())
    text = texts_.emplace(at->file, platform::ReadWholeFile(*ctx_.Files, at->file).value_or(std::vector<uint8_t>{}))
               .first;
  return compiler::CommentAbove(text->second, at->offset);
}

// The first sight of a symbol, by use or by definition, creates its entry, not yet marked as
// defined. The index is returned because it stays right when entries_ grows, and uses record it as
// their Symbol.
std::size_t SymbolRecorder::EntryFor(const q7::Symbol& symbol) {
  auto known = index_.find(&symbol);
  if (known != index_.end()) return known->second;
  Entry entry;
  entry.out.Name = symbol.Ident.str();
  entry.global = &symbol;
  entries_.push_back(std::move(entry));
  index_[&symbol] = entries_.size() - 1;
  return entries_.size() - 1;
}

void SymbolRecorder::Defined(const q7::Symbol& symbol, const std::optional<SourceMark>& at) {
  const bool parameter = symbol.Kind == q7::SymbolKind::Parameter;
  // A name only called so far keeps its entry; a parameter or a name
  // defined again gets a new one.
  auto known = index_.find(&symbol);
  // Only the lookup is dropped. The old entry stays in entries_, so uses recorded before still
  // point to the earlier definition.
  if (parameter || (known != index_.end() && entries_[known->second].defined)) index_.erase(&symbol);
  Entry& entry = entries_[EntryFor(symbol)];
  entry.defined = true;
  SetPlace(entry.out, at);
  entry.out.Comment = CommentAbove(at);
  if (parameter) {
    // Finish passes over entries without a symbol, so a parameter's size and address must come
    // from Entered.
    entry.global = nullptr;
    entry.out.Kind = SymbolKind::Parameter;
    parameters_.push_back(index_[&symbol]);
  } else if (symbol.HasCode) {
    entry.out.Kind = SymbolKind::InlineRoutine;
  } else {
    entry.out.Kind = symbol.Kind == q7::SymbolKind::Var ? SymbolKind::Variable : SymbolKind::Subroutine;
    if (entry.out.Kind == SymbolKind::Subroutine) parameters_.clear();
  }
}

// Constants are keyed by name. A later one of the same name gets its own entry and takes the uses
// that follow, while earlier uses keep the old one. Value is set only for a number token;
// otherwise Text alone carries the constant.
void SymbolRecorder::DefinedConstant(std::string_view name, const Token& value, const std::optional<SourceMark>& at) {
  Entry entry;
  entry.defined = true;
  entry.out.Name = std::string(name);
  entry.out.Kind = SymbolKind::Constant;
  entry.out.Text = value.Text.str();
  if (value.Class == tkNumber) entry.out.Value = value.Number;
  SetPlace(entry.out, at);
  entry.out.Comment = CommentAbove(at);
  entries_.push_back(std::move(entry));
  constants_[std::string(name)] = entries_.size() - 1;
}

void SymbolRecorder::Entered(const q7::Symbol& subroutine) {
  // This reference is held through the loop, so nothing in it may add to entries_; hence the plain
  // lookup in index_ instead of EntryFor.
  Symbol& sub = entries_[EntryFor(subroutine)].out;
  sub.Parameters.clear();
  // The parameters' places are final once the entry code is emitted.
  for (const q7::Symbol* p = ctx_.Locals->First.get(); p; p = p->Chain.get()) {
    auto known = index_.find(p);
    if (known == index_.end()) continue;
    Symbol& out = entries_[known->second].out;
    Parameter parameter;
    parameter.Name = out.Name;
    parameter.Size = p->ParamSize;
    parameter.Displacement = p->FrameOffset;
    parameter.TakesArgument = p->Kind == q7::SymbolKind::ArgumentParameter;
    if (p->Kind == q7::SymbolKind::DefaultParameter) {
      parameter.Default = p->Default;
      parameter.DefaultText = defaults_[p];
    }
    parameter.File = out.File;
    parameter.Line = out.Line;
    parameter.Column = out.Column;
    // The parameter's own symbol gets the same figures as its row in the subroutine's list.
    out.Size = parameter.Size;
    out.Address = parameter.Displacement;
    if (parameter.Default) out.Value = parameter.Default;
    sub.Parameters.insert(sub.Parameters.begin(), parameter);  // the list is newest first
  }
  parameters_.clear();
  defaults_.clear();  // the next subroutine's parameters may take the same places
}

// A use may come before the definition: the entry made here is the one Defined fills in later, so
// the recorded index stays valid.
void SymbolRecorder::Used(const q7::Symbol& symbol, const std::optional<SourceMark>& at) {
  Place place = Locate(at);
  uses_.push_back(Use{place.file, place.line, place.column, EntryFor(symbol)});
}

void SymbolRecorder::UsedConstant(std::string_view name, const std::optional<SourceMark>& at) {
  // The predefined constant has no definition to point to.
  const auto constant = constants_.find(std::string(name));
  if (constant == constants_.end()) return;
  Place place = Locate(at);
  uses_.push_back(Use{place.file, place.line, place.column, constant->second});
}

// The text is kept under the parameter's address until Entered fetches it, so it must be given
// before that call.
void SymbolRecorder::DefaultGiven(const q7::Symbol& parameter, const Token& value) {
  std::string text = value.Text.str();
  if (value.Class == tkString) {
    // Back in quotes, a quote doubled, as a source writes it.
    std::string quoted = "'";
    // The text it's becomes 'it''s'.
    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    text = quoted + "'";
  }
  defaults_[&parameter] = std::move(text);
}

// Call it once, after result.Placements is filled: sizes and addresses are taken from there, and
// the entries and uses are moved away at the end.
void SymbolRecorder::Finish(Result& result) {
  // The library routines that no source used are symbols too.
  if (ctx_.Symbols) {
    for (const auto& head : ctx_.Symbols->Buckets) {
      for (const q7::Symbol* s = head.get(); s; s = s->Chain.get()) {
        if (!index_.count(s) && !LibraryOf(ctx_, *s).empty()) EntryFor(*s);
      }
    }
  }
  for (Entry& entry : entries_) {
    Symbol& out = entry.out;
    const q7::Symbol* s = entry.global;
    if (!s) continue;
    out.Public = s->Visibility == kPublic || s->Visibility == kLibraryRoutine;
    if (s->Kind == q7::SymbolKind::Sub) out.Priority = s->Priority;
    const std::string library = LibraryOf(ctx_, *s);
    if (!library.empty()) {
      // Overrides whatever kind was recorded before, since the code pointer decides that the
      // symbol is a library's.
      out.Kind = SymbolKind::LibraryRoutine;
      out.Library = library;
      out.ParameterBytes = s->ParamSize;
    } else if (!entry.defined) {
      out.Kind = SymbolKind::Subroutine;  // used, never defined
    }
    if (out.Kind == SymbolKind::InlineRoutine) out.ParameterBytes = s->ParamSize;
    // Where it lies: its own place, or the place its one called copy got.
    for (const Placement& placed : result.Placements) {
      if (placed.Name != out.Name || placed.Kind == PlacementKind::RoutineCopied) continue;
      // The name alone is not enough for a symbol without its own code: the address must agree as
      // well, so that another symbol of the same name does not lend its place.
      const bool own = (placed.Kind == PlacementKind::Subroutine || placed.Kind == PlacementKind::Variable) &&
                       (s->HasCode || placed.Address == s->Address);
      const bool called = placed.Kind == PlacementKind::RoutineCalled && (s->HasCode || s->CodeBytes);
      if (own || called) {
        out.Address = placed.Address;
        out.Size = placed.Size;
        break;
      }
    }
  }
  result.Symbols.clear();
  // The order of entries_ is kept, because the uses refer to symbols by position.
  for (Entry& entry : entries_) result.Symbols.push_back(std::move(entry.out));
  result.Uses = std::move(uses_);
}

}  // namespace q7::compiler
