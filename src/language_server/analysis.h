#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compiler.h"
#include "language_server/text_positions.h"

namespace q7::language_server {

// A name where it stands in a source: its definition or a use.
struct Occurrence {
  uint32_t Line = 0;    // 1-based
  uint32_t Column = 0;  // 1-based, in bytes
  uint32_t Length = 0;  // bytes of the name
  std::size_t Symbol = 0;  // into Result::Symbols
  bool Definition = false;
};

// The text of a file as a compile read it, with its line starts.
struct SourceText {
  std::string Text;
  LineIndex Lines{std::string_view{}};
};

// One compile of a program, and what the features look up in it: the
// names at each place of each file, the uses of each symbol, the
// subroutine that owns each parameter. Files are named by their host path.
class Analysis {
 public:
  // texts: the open buffers the compile read in place of files.
  Analysis(std::string mainPath, compiler::Result result, const std::map<std::string, std::string>& buffers);

  const std::string& MainPath() const { return mainPath_; }
  const compiler::Result& Result() const { return result_; }

  // The files the compile read, the main one first.
  const std::vector<std::string>& Sources() const { return sources_; }
  bool Reads(const std::string& path) const;

  // The occurrence of a name that covers the byte column of a line (both
  // 1-based) of the file; nothing when no name is there.
  const Occurrence* At(const std::string& path, uint32_t line, uint32_t column) const;
  const std::vector<Occurrence>& InFile(const std::string& path) const;
  // Every occurrence of the symbol, by file.
  std::vector<std::pair<std::string, Occurrence>> OccurrencesOf(std::size_t symbol) const;
  // The subroutine a parameter belongs to, or a subroutine whose body
  // holds the line of the file (the last one defined before it).
  std::optional<std::size_t> OwnerOf(std::size_t parameter) const { return Find(owners_, parameter); }
  std::optional<std::size_t> SubroutineAround(const std::string& path, uint32_t line) const;

  // The text of a file of the compile, or of any other file (read from
  // disk then); nothing when it cannot be read.
  const SourceText* Text(const std::string& path) const;

  // A host path in the one form every file name takes here.
  static std::string Normal(const std::string& path);

 private:
  static std::optional<std::size_t> Find(const std::map<std::size_t, std::size_t>& map, std::size_t key);

  std::string mainPath_;
  compiler::Result result_;
  std::vector<std::string> sources_;
  std::map<std::string, std::vector<Occurrence>> occurrences_;  // by file, in order of place
  std::map<std::size_t, std::size_t> owners_;                   // parameter -> subroutine
  mutable std::map<std::string, std::optional<SourceText>> texts_;
};

}  // namespace q7::language_server
