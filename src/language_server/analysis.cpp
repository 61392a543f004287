/*
 * Indexes one compile result so that places and symbols can be looked up in it. The constructor
 * does the indexing: it brings the file names to one form, builds a sorted list of occurrences for
 * each file, and links parameters to the symbols that list them. The queries compare paths as
 * plain strings, so callers pass them in the form Normal gives. After construction only the text
 * cache changes, filled as files are asked for.
 */
#include "language_server/analysis.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace q7::language_server {
namespace {

bool IsRoutine(compiler::SymbolKind kind) {
  return kind == compiler::SymbolKind::Subroutine || kind == compiler::SymbolKind::InlineRoutine;
}

// Compares the place alone, so At can search with a probe that has just a line and a column.
bool Before(const Occurrence& a, const Occurrence& b) {
  return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
}

}  // namespace

// Works on the text only: "a/./b/../c.q7" becomes "a/c.q7". The disk is not asked, so links are
// not followed and a relative path stays relative.
std::string Analysis::Normal(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

Analysis::Analysis(std::string mainPath, compiler::Result result, const std::map<std::string, std::string>& buffers)
    : mainPath_(Normal(mainPath)), result_(std::move(result)) {
  sources_.push_back(mainPath_);
  for (const std::string& file : result_.SourcesRead) {
    const std::string path = Normal(file);
    if (std::find(sources_.begin(), sources_.end(), path) == sources_.end()) sources_.push_back(path);
  }
  // The open buffers are kept as the compile read them, so that places
  // found in it fit the text they are shown against.
  for (const std::string& path : sources_) {
    // The lookup uses the normal form, so a buffer is found only when its key is in that form too.
    const auto buffer = buffers.find(path);
    if (buffer != buffers.end()) texts_[path] = SourceText{buffer->second, LineIndex(buffer->second)};
  }
  // Every file name of the result in one form, so that the features
  // compare them as they are; thousands of names share a few files.
  std::map<std::string, std::string> normal;
  auto putInForm = [&normal](std::string& file) {
    auto found = normal.find(file);
    if (found == normal.end()) found = normal.emplace(file, Normal(file)).first;
    file = found->second;
  };
  // These loops must run before the tables below are built, since those take the file names as
  // keys.
  for (compiler::Symbol& symbol : result_.Symbols) {
    putInForm(symbol.File);
    for (compiler::Parameter& parameter : symbol.Parameters) putInForm(parameter.File);
  }
  for (compiler::Use& use : result_.Uses) putInForm(use.File);
  for (compiler::Diagnostic& diagnostic : result_.Diagnostics) {
    putInForm(diagnostic.File);
    for (compiler::Note& note : diagnostic.Notes) putInForm(note.File);
  }
  const auto& symbols = result_.Symbols;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const compiler::Symbol& symbol = symbols[i];
    if (symbol.Line == 0 || symbol.File.empty()) continue;
    occurrences_[symbol.File].push_back(
        {symbol.Line, symbol.Column, static_cast<uint32_t>(symbol.Name.size()), i, true});
  }
  for (const compiler::Use& use : result_.Uses) {
    // An index past the table would break the read of the symbol's name below.
    if (use.Line == 0 || use.Symbol >= symbols.size()) continue;
    occurrences_[use.File].push_back(
        {use.Line, use.Column, static_cast<uint32_t>(symbols[use.Symbol].Name.size()), use.Symbol, false});
  }
  for (auto& [path, list] : occurrences_) {
    // Definitions were added before uses and the stable sort keeps them ahead at the same place,
    // so unique, which keeps the first of equals, retains the entry marked as a definition.
    std::stable_sort(list.begin(), list.end(), Before);
    // A definition also seen as a use of its own name is one occurrence.
    list.erase(std::unique(list.begin(), list.end(),
                           [](const Occurrence& a, const Occurrence& b) {
                             return a.Line == b.Line && a.Column == b.Column && a.Symbol == b.Symbol;
                           }),
               list.end());
  }
  // A parameter's symbol is the one defined where the subroutine's list says.
  std::map<std::tuple<std::string, uint32_t, uint32_t>, std::size_t> parameterAt;
  // Filled completely before the owners are looked up, because a subroutine may stand before its
  // parameters in the table.
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (symbols[i].Kind == compiler::SymbolKind::Parameter)
      parameterAt[{symbols[i].File, symbols[i].Line, symbols[i].Column}] = i;
  }
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    for (const compiler::Parameter& parameter : symbols[i].Parameters) {
      const auto found = parameterAt.find({parameter.File, parameter.Line, parameter.Column});
      if (found != parameterAt.end()) owners_[found->second] = i;
    }
  }
}

bool Analysis::Reads(const std::string& path) const {
  return std::find(sources_.begin(), sources_.end(), path) != sources_.end();
}

const std::vector<Occurrence>& Analysis::InFile(const std::string& path) const {
  // A shared empty list gives the returned reference something to name, and an unknown path adds
  // no entry to the map.
  static const std::vector<Occurrence> none;
  const auto found = occurrences_.find(path);
  return found == occurrences_.end() ? none : found->second;
}

const Occurrence* Analysis::At(const std::string& path, uint32_t line, uint32_t column) const {
  const std::vector<Occurrence>& list = InFile(path);
  // The last occurrence that starts at or before the place.
  auto after = std::upper_bound(list.begin(), list.end(), Occurrence{line, column, 0, 0, false}, Before);
  // Looks at one occurrence at most: each way through the body leaves the loop, and the begin test
  // covers a place before the first name.
  while (after != list.begin()) {
    --after;
    if (after->Line != line) break;
    // A name of 4 bytes at column 5 covers columns 5 to 8; column 9 gives nothing. A length of 0
    // counts as 1.
    if (column < after->Column + std::max<uint32_t>(after->Length, 1)) return &*after;
    break;
  }
  return nullptr;
}

std::vector<std::pair<std::string, Occurrence>> Analysis::OccurrencesOf(std::size_t symbol) const {
  std::vector<std::pair<std::string, Occurrence>> found;
  for (const auto& [path, list] : occurrences_) {
    for (const Occurrence& occurrence : list) {
      if (occurrence.Symbol == symbol) found.emplace_back(path, occurrence);
    }
  }
  return found;
}

std::optional<std::size_t> Analysis::SubroutineAround(const std::string& path, uint32_t line) const {
  // Globals are defined only between subroutines: the last definition of a
  // global before the line tells whether it is inside a subroutine's body.
  std::optional<std::size_t> last;
  uint32_t lastLine = 0;
  const auto& symbols = result_.Symbols;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const compiler::Symbol& symbol = symbols[i];
    // A parameter is defined after its subroutine's name, so counting it would hide the subroutine
    // it belongs to.
    if (symbol.Kind == compiler::SymbolKind::Parameter || symbol.Line == 0 || symbol.Line > line) continue;
    if (symbol.Kind == compiler::SymbolKind::LibraryRoutine || symbol.File != path) continue;
    // On equal lines the later symbol in the table wins.
    if (symbol.Line >= lastLine) {
      last = i;
      lastLine = symbol.Line;
    }
  }
  if (last && IsRoutine(symbols[*last].Kind)) return last;
  return std::nullopt;
}

const SourceText* Analysis::Text(const std::string& path) const {
  auto found = texts_.find(path);
  if (found == texts_.end()) {
    std::optional<SourceText> text;
    std::ifstream file(path, std::ios::binary);
    if (file) {
      std::ostringstream content;
      content << file.rdbuf();
      text = SourceText{content.str(), LineIndex(content.str())};
    }
    // A failed read is stored as well, so the file is not tried again during the life of this
    // analysis. Map entries do not move, so pointers returned earlier stay valid when others are
    // added.
    found = texts_.emplace(path, std::move(text)).first;
  }
  return found->second ? &*found->second : nullptr;
}

std::optional<std::size_t> Analysis::Find(const std::map<std::size_t, std::size_t>& map, std::size_t key) {
  const auto found = map.find(key);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

}  // namespace q7::language_server
