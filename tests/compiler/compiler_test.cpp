#include "compiler/compiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/heap_meter.h"
#include "platform/host_files.h"
#include "platform/memory_files.h"
#include "platform/overlay_files.h"
#include "support/test_support.h"

namespace q7::compiler {
namespace {

const char* const kProgram =
    "MODULE prog\n"
    "INLINE + [5] (0x5B, 0x03, 0xC3)\n"
    "CONST limit = 10;\n"
    "{ the running total }\n"
    "VAR total;\n"
    "\n"
    "{ adds its two parameters }\n"
    "{ and leaves the sum }\n"
    "SUB sum [4] VAR a*, b <2>;\n"
    "  a + b;\n"
    "RET\n"
    "SUB main\n"
    "  total + limit;\n"
    "  sum 1;\n"
    "  hello;\n"
    "RET\n"
    "USE greet;\n"
    "END\n";

const char* const kGreet = "MODULE greet\nSUB hello\nRET\nEND\n";

Request InMemory(platform::FileProvider& files, const std::string& source = "prog.q7") {
  Request request;
  request.Source = source;
  request.Files = &files;
  request.Search.ModuleDirs = {"mods"};
  return request;
}

const Symbol& Named(const Result& result, const std::string& name) {
  auto found = std::find_if(result.Symbols.begin(), result.Symbols.end(),
                            [&](const Symbol& s) { return s.Name == name; });
  if (found == result.Symbols.end()) throw std::runtime_error("no symbol " + name);
  return *found;
}

std::vector<std::string> UsesOf(const Result& result, const std::string& name) {
  std::vector<std::string> places;
  for (const Use& use : result.Uses) {
    if (result.Symbols.at(use.Symbol).Name == name)
      places.push_back(use.File + ":" + std::to_string(use.Line) + ":" + std::to_string(use.Column));
  }
  return places;
}

// One compile of files held in memory gives the image and everything the
// tools build on: symbols with their places, comments, parameters and
// addresses, every use of a name, and the line table.
TEST(FrontDoor, GivesTheImageSymbolsUsesAndLines) {
  platform::MemoryFiles files;
  files.Set("prog.q7", kProgram);
  files.Set("mods/GREET.Q7", kGreet);
  const Result result = Compile(InMemory(files));
  ASSERT_TRUE(result.Ok) << (result.Diagnostics.empty() ? "" : result.Diagnostics.back().Message);
  EXPECT_EQ(result.Kind, TargetKind::Module);
  EXPECT_EQ(result.LoadAddress, 0x100);
  EXPECT_FALSE(result.Image.empty());
  EXPECT_EQ(result.SourcesRead.front(), "prog.q7");

  const Symbol& sum = Named(result, "sum");
  EXPECT_EQ(sum.Kind, SymbolKind::Subroutine);
  EXPECT_EQ(sum.File, "prog.q7");
  EXPECT_EQ(sum.Line, 9u);
  EXPECT_EQ(sum.Column, 5u);
  EXPECT_EQ(sum.Priority, 4);
  EXPECT_EQ(sum.Comment, "adds its two parameters\nand leaves the sum");
  ASSERT_EQ(sum.Parameters.size(), 2u);
  EXPECT_EQ(sum.Parameters[0].Name, "a");
  EXPECT_TRUE(sum.Parameters[0].TakesArgument);
  EXPECT_EQ(sum.Parameters[1].Name, "b");
  EXPECT_EQ(sum.Parameters[1].Default, 2);
  EXPECT_EQ(sum.Parameters[1].Column, 21u);
  EXPECT_NE(sum.Parameters[0].Displacement, sum.Parameters[1].Displacement);
  EXPECT_GE(sum.Address, 0x100);
  EXPECT_GT(sum.Size, 0u);

  const Symbol& total = Named(result, "total");
  EXPECT_EQ(total.Kind, SymbolKind::Variable);
  EXPECT_EQ(total.Comment, "the running total");
  EXPECT_EQ(total.Size, 2u);
  EXPECT_EQ(Named(result, "limit").Kind, SymbolKind::Constant);
  EXPECT_EQ(Named(result, "limit").Value, 10);
  EXPECT_EQ(Named(result, "limit").Comment, "");  // a blank line lies between
  EXPECT_EQ(Named(result, "+").Kind, SymbolKind::InlineRoutine);
  EXPECT_EQ(Named(result, "+").Priority, 5);
  const Symbol& hello = Named(result, "hello");
  EXPECT_EQ(hello.File, "mods/GREET.Q7");  // named as the provider names it
  EXPECT_EQ(hello.Line, 2u);
  EXPECT_EQ(Named(result, "a").Kind, SymbolKind::Parameter);

  EXPECT_EQ(UsesOf(result, "a"), (std::vector<std::string>{"prog.q7:10:3"}));
  EXPECT_EQ(UsesOf(result, "total"), (std::vector<std::string>{"prog.q7:13:3"}));
  EXPECT_EQ(UsesOf(result, "sum"), (std::vector<std::string>{"prog.q7:14:3"}));
  EXPECT_EQ(UsesOf(result, "hello"), (std::vector<std::string>{"prog.q7:15:3"}));
  EXPECT_EQ(UsesOf(result, "+").size(), 2u);
  EXPECT_EQ(UsesOf(result, "limit"), (std::vector<std::string>{"prog.q7:13:11"}));  // a constant's name stands for it

  // Every byte of main's statements lies in a run of the line table, at
  // the line of its statement; the runs do not overlap.
  ASSERT_EQ(result.Lines.Files.front(), "prog.q7");
  uint32_t end = 0;
  std::vector<uint32_t> mainLines;
  for (const LineEntry& entry : result.Lines.Entries) {
    EXPECT_GE(entry.Offset, end);
    end = entry.Offset + entry.Size;
    const uint32_t address = result.LoadAddress + entry.Offset;
    if (entry.File == 0 && address >= Named(result, "main").Address &&
        address < Named(result, "main").Address + Named(result, "main").Size)
      mainLines.push_back(entry.Line);
  }
  EXPECT_LE(end, result.Image.size());
  for (uint32_t line : {12u, 13u, 14u, 15u, 16u})
    EXPECT_NE(std::find(mainLines.begin(), mainLines.end(), line), mainLines.end()) << line;
}

// A parameter's default is given as a source writes it, a number in decimal.
TEST(FrontDoor, GivesDefaultsAsWritten) {
  platform::MemoryFiles files;
  files.Set("prog.q7", "MODULE prog\nCONST ten = 10;\nSUB main RET\nSUB f VAR a <'it''s'>, b <main>, c <0x10>, d <ten>; RET\nEND\n");
  const Result result = Compile(InMemory(files));
  ASSERT_TRUE(result.Ok) << (result.Diagnostics.empty() ? "" : result.Diagnostics.back().Message);
  std::vector<std::string> written;
  for (const Parameter& parameter : Named(result, "f").Parameters) written.push_back(parameter.DefaultText);
  EXPECT_EQ(written, (std::vector<std::string>{"'it''s'", "main", "16", "10"}));  // a number in decimal
  EXPECT_EQ(Named(result, "f").Parameters[2].Default, 0x10);
}

// A library the compile loads is named with the file it came from, where
// its source, with the routines' contracts, may lie beside it.
TEST(FrontDoor, NamesTheFilesOfTheLibrariesItLoads) {
  platform::MemoryFiles files;
  files.Set("source/ops.q7", "LIBRARY ops\nSUB twice * VAR n*; n; n; RET\nEND\n");
  const Result library = Compile(InMemory(files, "source/ops.q7"));
  ASSERT_TRUE(library.Ok);
  ASSERT_EQ(library.Kind, TargetKind::Library);
  files.Set("libs/OPS.LIB", library.Image);
  files.Set("prog.q7", "MODULE prog\nUSE ops;\nSUB main twice 1; RET\nEND\n");
  Request request = InMemory(files);
  request.Search.LibraryDirs = {"libs"};
  const Result result = Compile(request);
  ASSERT_TRUE(result.Ok) << (result.Diagnostics.empty() ? "" : result.Diagnostics.back().Message);
  ASSERT_EQ(result.Libraries.size(), 1u);
  EXPECT_EQ(result.Libraries[0].Name, "ops");
  EXPECT_EQ(result.Libraries[0].File, "libs/OPS.LIB");
  EXPECT_EQ(Named(result, "twice").Library, "ops");
}

// A failed compile says where, and keeps what it learned up to the error.
TEST(FrontDoor, AFailedCompileKeepsWhatItLearned) {
  platform::MemoryFiles files;
  files.Set("prog.q7", "MODULE prog\nVAR n;\nSUB main\n  n;\n  ELSE\nRET\nEND\n");
  const Result result = Compile(InMemory(files));
  EXPECT_FALSE(result.Ok);
  EXPECT_TRUE(result.Image.empty());
  ASSERT_EQ(result.Diagnostics.size(), 1u);
  const Diagnostic& error = result.Diagnostics[0];
  EXPECT_EQ(error.Severity, Severity::Error);
  EXPECT_EQ(error.Warning, "");
  EXPECT_EQ(error.File, "prog.q7");
  EXPECT_EQ(error.Line, 5u);
  EXPECT_EQ(error.Column, 3u);
  EXPECT_EQ(error.SourceLine, "  ELSE");
  EXPECT_EQ(Named(result, "n").Kind, SymbolKind::Variable);
  EXPECT_EQ(UsesOf(result, "n"), (std::vector<std::string>{"prog.q7:4:3"}));
}

// Warnings come with their names and places, in the order found; each
// flavour's report text is the one its driver prints.
TEST(FrontDoor, WarningsAreCollectedWithTheirNames) {
  platform::MemoryFiles files;
  files.Set("prog.q7", "MODULE prog\nSUB main\n  later;\nRET\nSUB later\nRET\nEND\n");
  Request request = InMemory(files);
  request.Diagnostics.Enabled.set();
  const Result result = Compile(request);
  ASSERT_TRUE(result.Ok);
  ASSERT_EQ(result.Diagnostics.size(), 1u);
  const Diagnostic& warning = result.Diagnostics[0];
  EXPECT_EQ(warning.Severity, Severity::Warning);
  EXPECT_EQ(warning.Warning, "forward-call");
  EXPECT_EQ(warning.Line, 3u);
  EXPECT_EQ(warning.Column, 3u);
  EXPECT_EQ(ReportText(warning, request.Diagnostics),
            "\n*WARNING* (prog.q7) undefined identifier later in line 4 column 1.\n");
  DiagnosticOptions modern;
  modern.ShowSource = true;
  modern.Program = "q7c";
  EXPECT_EQ(ReportText(warning, modern),
            "prog.q7:3:3: warning: undefined identifier later\n  later;\n  ^\n");
}

// Faults of no source: a missing main source named when asked, a missing
// required configuration, a bad configuration line.
TEST(FrontDoor, FaultsBeforeTheCompileAreDiagnosticsToo) {
  platform::MemoryFiles files;
  files.Set("bad.cfg", "colour\r\nred\r\n");
  struct Case {
    const char* name;
    std::optional<std::string> config;
    bool required;
    bool nameMissing;
    DiagnosticOrigin origin;
    std::string message;
  } cases[] = {
      {"missing source, classic", std::nullopt, false, false, DiagnosticOrigin::Source, "can'nt open text"},
      {"missing source, named", std::nullopt, false, true, DiagnosticOrigin::Source, "gone.q7: can'nt open text"},
      {"missing configuration", "none.cfg", true, false, DiagnosticOrigin::Source,
       "cannot read configuration none.cfg"},
      {"bad configuration", "bad.cfg", false, false, DiagnosticOrigin::Configuration,
       "invalid cfg parameter \"colour\""},
  };
  for (const Case& c : cases) {
    Request request = InMemory(files, "gone.q7");
    request.Search.ConfigFile = c.config;
    request.Search.ConfigRequired = c.required;
    request.NameMissingSource = c.nameMissing;
    const Result result = Compile(request);
    EXPECT_FALSE(result.Ok) << c.name;
    ASSERT_EQ(result.Diagnostics.size(), 1u) << c.name;
    EXPECT_EQ(result.Diagnostics[0].Origin, c.origin) << c.name;
    EXPECT_EQ(result.Diagnostics[0].Message, c.message) << c.name;
  }
}

// An unsaved buffer is compiled in place of the file on disk.
TEST(FrontDoor, CompilesUnsavedBuffersOverTheDisk) {
  test::ScratchDir dir;
  dir.Write("prog.q7", "MODULE prog\nSUB main\nRET\nEND\n");
  platform::HostFiles host;
  platform::OverlayFiles overlay(host);
  const std::string source = (dir.path() / "prog.q7").string();
  overlay.SetBuffer(source, "MODULE prog\nSUB main\n  undefinedname;\nRET\nEND\n");
  const Result result = Compile(InMemory(overlay, source));
  EXPECT_FALSE(result.Ok);
  ASSERT_FALSE(result.Diagnostics.empty());
  EXPECT_EQ(result.Diagnostics.back().SourceLine, "  undefinedname;");
}

// The memory report's figures: the start is the fixed heap less what the
// start sequence holds (the code buffer alone its 65,279 bytes), the same
// for every source; the end is measured while the symbols still count.
TEST(FrontDoor, MeasuresTheHeapFromTheStartWhileTheSymbolsStillCount) {
  platform::MemoryFiles files;
  files.Set("small.q7", "MODULE small\nSUB main\nRET\nEND\n");
  files.Set("more.q7", "MODULE more\nVAR a, b, c, d;\nSUB f\nRET\nSUB g\nRET\nSUB main\nRET\nEND\n");
  const Result small = Compile(InMemory(files, "small.q7"));
  const Result more = Compile(InMemory(files, "more.q7"));
  ASSERT_TRUE(small.Ok && more.Ok);
  EXPECT_LE(small.HeapFreeAtStart, HeapMeter::kHeapSize - 65279);
  EXPECT_EQ(small.HeapFreeAtStart, more.HeapFreeAtStart);
  EXPECT_LT(small.HeapFreeAtEnd, small.HeapFreeAtStart);
  EXPECT_LT(more.HeapFreeAtEnd, small.HeapFreeAtEnd);
}

}  // namespace
}  // namespace q7::compiler
