#pragma once
// The front door: the one way to compile a Q7 program. Read this first.
//
// run, q7c, the language server, the WebAssembly playground, the fuzz
// targets and the benchmarks all compile through Compile below. A compile
// reads one main source and whatever it uses, through a file provider, and
// gives back everything it learned: the image, the diagnostics, the symbols
// defined, every use of a name, and the line table. It writes no file and
// prints nothing: the drivers write the target (atomically) and print the
// reports, with ReportText for the exact text run or q7c shows.
//
//   q7::compiler::Request request;
//   request.Source = "fizz.q7";
//   q7::compiler::Result result = q7::compiler::Compile(request);
//   if (result.Ok) ... result.Image, result.Kind ...
//   for (const auto& d : result.Diagnostics) std::cerr << ReportText(d, request.Diagnostics);
//
// Below this layer: parser (statements, expressions), libraries (.LIB files),
// codegen (the code buffer and its emitters), symbols, scanner, diagnostics,
// platform (files and the host). See CONTRIBUTING.md for the map.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "libraries/library_check.h"
#include "parser/target_kind.h"
#include "platform/file_provider.h"

namespace q7 {
struct Context;
}

namespace q7::compiler {

struct Result;

// Where used modules (NAME.Q7) and libraries (NAME.LIB) are looked for. Each
// search tries the name itself first, then each folder in order: the given
// ones, those of the configuration file, then the fallback library folders.
struct SearchSettings {
  std::vector<std::string> ModuleDirs;
  std::vector<std::string> LibraryDirs;
  // The configuration file ("module" and "library" lines), none for none.
  // One that does not exist is passed over, unless it is Required.
  std::optional<std::string> ConfigFile = "q7x86.cfg";
  bool ConfigRequired = false;
  std::vector<std::string> FallbackLibraryDirs;  // after the configured ones (an installed library)
};

// What a result should be filled with beyond the image and the diagnostics:
// a plain build (run) asks for nothing more and compiles fastest.
struct Wanted {
  bool Symbols = true;  // Symbols and Uses
  bool Lines = true;    // the line table
};

struct Request {
  std::string Source;  // the main source's name, looked up as DOS would
  SearchSettings Search;
  // Where files come from; none: the host's files (through a provider of
  // the compile's own, so each folder is listed once per compile).
  platform::FileProvider* Files = nullptr;
  // Which warnings, and the flavour of the reports: run's classic one or
  // q7c's file:line:col form with the source line.
  DiagnosticOptions Diagnostics;
  // A main source that does not exist is an error naming it, before the
  // compile starts (q7c); classic: the compiler's own "can'nt open text".
  bool NameMissingSource = false;
  // Looks into each library the compile loads; its findings in routines the
  // program links become library-hazard warnings at the USE. None: no check.
  const q7::LibraryCheck* LibraryCheck = nullptr;
  Wanted Want;
  // Called once the result is filled, with the compile's own state still
  // alive: for the fuzz targets' checks of what no result shows (every
  // reference patched, nothing left open). Others leave it empty.
  std::function<void(const Context&, const Result&)> Inspect;
};

struct Note {
  std::string File;
  uint32_t Line = 0;
  uint32_t Column = 0;
  std::string Message;
  std::string SourceLine;  // the text of that line, for a caret under the column
  uint32_t SourceLineColumn = 1;  // as in Diagnostic
  bool SourceLineCut = false;
};

enum class DiagnosticOrigin { Source, Configuration, System };

struct Diagnostic {
  q7::Severity Severity = q7::Severity::Error;
  std::string Warning;  // the warning's name ("number-range"); empty for an error
  std::string Message;
  // Where the token it is about starts: the file as the provider names it,
  // 1-based line and byte column; Line 0 when there is no such place.
  std::string File;
  uint32_t Line = 0;
  uint32_t Column = 0;
  std::string SourceLine;  // the text of that line, for a caret under the column
  // Of a long line only a window around the column: the column of its first
  // byte, and whether more of the line follows it.
  uint32_t SourceLineColumn = 1;
  bool SourceLineCut = false;
  std::vector<Note> Notes;
  // The classic report's place: the file as opened and where the reading
  // stood when the fault was found; nothing for a fault of no source.
  std::optional<SourcePosition> ClassicPosition;
  // What the fault is of: a source, the configuration file, or the system
  // (a file that cannot be read, memory): the drivers show each in its form.
  DiagnosticOrigin Origin = DiagnosticOrigin::Source;
};

enum class SymbolKind { Subroutine, Variable, Constant, Parameter, LibraryRoutine, InlineRoutine };

struct Parameter {
  std::string Name;
  uint16_t Size = 2;            // bytes: 1 or 2, or more for a buffer
  uint16_t Displacement = 0;    // in the frame (from BP), or the static slot's address
  bool TakesArgument = false;   // "*": takes the value on the stack
  std::optional<uint16_t> Default;  // "<default>": the value it starts with (a number or an address)
  std::string DefaultText;          // the default as a source writes it: 16 (in decimal), 'text', main
  // Where the parameter is defined.
  std::string File;
  uint32_t Line = 0;
  uint32_t Column = 0;
};

struct Symbol {
  std::string Name;
  SymbolKind Kind = SymbolKind::Subroutine;
  // Where it is defined; Line 0 for a library routine (see Library) and a
  // name that was used but never defined.
  std::string File;
  uint32_t Line = 0;
  uint32_t Column = 0;
  // Where it was placed in the image, as a run-time address, and how many
  // bytes it takes; Size 0 when it has no place (a constant, a routine that
  // is only copied, a library routine not linked).
  uint16_t Address = 0;
  uint32_t Size = 0;
  std::optional<uint16_t> Value;     // a constant's number
  std::string Text;                  // a constant's text (its token as written)
  uint8_t Priority = 0;              // of a subroutine or routine as an operator
  std::vector<Parameter> Parameters;
  uint16_t ParameterBytes = 0;       // a library routine's frame of parameters
  std::string Comment;               // the comment written right above the definition
  std::string Library;               // the library a library routine came from
  bool Public = false;               // seen by the sources that use its module
};

struct Use {
  std::string File;
  uint32_t Line = 0;
  uint32_t Column = 0;
  std::size_t Symbol = 0;  // index into Result::Symbols
};

// The line table: which source line each run of image bytes came from.
// Shared by the listing, the map, the debug information and the debugger.
struct LineEntry {
  uint32_t Offset = 0;      // in the image; the run-time address is LoadAddress + Offset
  uint32_t Size = 0;        // bytes of the run
  uint16_t File = 0;        // index into LineTable::Files
  uint32_t Line = 0;        // 1-based
  uint32_t TokenOffset = 0; // of the token in the file that was current for the bytes
};

struct LineTable {
  std::vector<std::string> Files;  // as opened, in the order their first byte was stored
  std::vector<LineEntry> Entries;  // by Offset; bytes of no source (the start-up code) are in none
};

// A row of the link map: something placed in the image.
enum class PlacementKind { Subroutine, Variable, RoutineCalled, RoutineCopied };
struct Placement {
  PlacementKind Kind = PlacementKind::Subroutine;
  std::string Name;
  uint16_t Address = 0;
  uint32_t Size = 0;
  std::string Library;  // of a library routine; "-" for an inline definition
};

// A library the compile loaded, and the file it came from: its source,
// where the routines' contracts are written, may lie beside it.
struct LoadedLibrary {
  std::string Name;
  std::string File;  // as the provider names it
};

struct Result {
  bool Ok = false;
  std::vector<uint8_t> Image;
  TargetKind Kind = TargetKind::Module;
  uint16_t LoadAddress = 0x100;  // the run-time address of Image[0]
  std::vector<Diagnostic> Diagnostics;  // in the order found; a failed compile's error last
  std::vector<Symbol> Symbols;
  std::vector<Use> Uses;
  LineTable Lines;
  std::vector<Placement> Placements;  // by address
  // Every source file the compile read, the main one first, as opened: a
  // target written over one of them would lose it.
  std::vector<std::string> SourcesRead;
  // The libraries it loaded and the configuration it read, as opened: an
  // output written over one of them would lose it too.
  std::vector<std::string> LibrariesRead;
  std::optional<std::string> ConfigRead;
  std::vector<LoadedLibrary> Libraries;  // in the order loaded (with Want.Symbols)
  // The classic memory report's two figures: the heap free before the
  // compile and after it.
  int32_t HeapFreeAtStart = 0;
  int32_t HeapFreeAtEnd = 0;
};

// Compiles the request's main source. Never throws for a fault of the input:
// every fault is a diagnostic, and a failed compile fills what it learned up
// to the error.
Result Compile(const Request& request);

// The report exactly as the driver of the options' flavour prints it: run's
// "\n**ERROR** (file) message in line L column C.\n", q7c's
// "file:line:col: error: message" with the source line and a caret.
std::string ReportText(const Diagnostic& diagnostic, const DiagnosticOptions& options);

// Reads only the configuration file, as Compile does first: an error of it,
// or nothing. For a driver that shows its usage instead of compiling.
std::optional<Diagnostic> CheckConfiguration(const Request& request);

}  // namespace q7::compiler
