#include <gtest/gtest.h>

#include "diagnostics/warning_kinds.h"
#include "q7c/q7c_run.h"

namespace q7::test {
namespace {

class Q7cReports : public testing::TestWithParam<ReportCase> {};

// Reports go to standard error only, nothing else is printed, and a failed
// compile leaves no target behind.
TEST_P(Q7cReports, PrintsTheExactReportAtTheToken) {
  const ReportCase& c = GetParam();
  FrontEndFolder folder({{"prog.q7", c.source}, {"q7x86.cfg", StdLibraryConfig()}});
  std::vector<std::string> args = c.flags;
  args.push_back("prog.q7");
  ProcessResult run = folder.Q7c(args);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(FilesIn(folder.path()).count("prog.com"), c.status == 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Q7cReports,
    testing::Values(
        // run reports this at the start of the next line; the note shows the IF.
        ReportCase{"missing_then_at_the_next_token",
                   "MODULE m\nUSE std;\nSUB main\n  IF 1 = 1\n    putn 1;\n  FI\nRET\nEND\n",
                   {},
                   "prog.q7:6:3: error: error in if statement\n  FI\n  ^\n"
                   "prog.q7:4:3: note: IF at 4:3 has no THEN\n  IF 1 = 1\n  ^\n",
                   1},
        // run reports it at the end of the file, after a warning at the use.
        // Of two undefined names, the one used first; the tab stays under the caret.
        ReportCase{"undefined_name_at_its_first_use",
                   "MODULE m\nSUB main\n  x;\n\tnowhere 1; zz;\nRET\nSUB x\nRET\nEND\n",
                   {},
                   "prog.q7:4:2: error: unknown identifier nowhere\n\tnowhere 1; zz;\n\t^\n",
                   1},
        ReportCase{"a_later_definition_is_no_warning", "MODULE m\nSUB main\n  later;\nRET\nSUB later\nRET\nEND\n",
                   {}, "", 0},
        ReportCase{"forward_call_warning_when_asked",
                   "MODULE m\nSUB main\n  later;\nRET\nSUB later\nRET\nEND\n",
                   {"-Wforward-call"},
                   "prog.q7:3:3: warning: undefined identifier later\n  later;\n  ^\n",
                   0},
        ReportCase{"number_outside_16_bits",
                   "MODULE m\nUSE std;\nSUB main\n  putn 70000; putn 0x12345; putn 65535;\nRET\nEND\n",
                   {},
                   "prog.q7:4:8: warning: number 70000 does not fit in 16 bits and becomes 4464\n"
                   "  putn 70000; putn 0x12345; putn 65535;\n       ^\n"
                   "prog.q7:4:20: warning: number 0x12345 does not fit in 16 bits and becomes 9029\n"
                   "  putn 70000; putn 0x12345; putn 65535;\n                   ^\n",
                   0},
        ReportCase{"number_warning_turned_off", "MODULE m\nUSE std;\nSUB main\n  putn 70000;\nRET\nEND\n",
                   {"-Wno-number-range"}, "", 0},
        ReportCase{"keyword_in_lower_case",
                   "MODULE m\nUSE std;\nSUB main\n  while 1 DO putn 1; WEND\nRET\nEND\n",
                   {},
                   "prog.q7:4:3: warning: undefined identifier while; did you mean WHILE?\n"
                   "  while 1 DO putn 1; WEND\n  ^\n"
                   "prog.q7:4:22: error: error in do statement\n  while 1 DO putn 1; WEND\n                     ^\n",
                   1},
        ReportCase{"keyword_hint_turned_off",
                   "MODULE m\nSUB main\n  if;\nRET\nSUB if\nRET\nEND\n",
                   {"-Wno-keyword-case"}, "", 0},
        ReportCase{"every_warning_with_wall", "MODULE m\nSUB main\n  later;\nRET\nSUB later\nRET\nEND\n",
                   {"-Wall"}, "prog.q7:3:3: warning: undefined identifier later\n  later;\n  ^\n", 0},
        ReportCase{"wall_then_one_off", "MODULE m\nSUB main\n  later;\nRET\nSUB later\nRET\nEND\n",
                   {"-Wall", "-Wno-forward-call"}, "", 0},
        // -w silences whatever stands around it, and so leaves -Werror nothing to stop.
        ReportCase{"no_warning_with_w", "MODULE m\nUSE std;\nSUB main\n  later; putn 70000;\nRET\nSUB later\nRET\nEND\n",
                   {"-Werror", "-w", "-Wall"}, "", 0},
        ReportCase{"warning_stops_the_compile_with_werror",
                   "MODULE m\nUSE std;\nSUB main\n  putn 70000;\nRET\nEND\n",
                   {"-Werror"},
                   "prog.q7:4:8: warning: number 70000 does not fit in 16 bits and becomes 4464\n"
                   "  putn 70000;\n       ^\n"
                   "q7c: error: warnings treated as errors (-Werror)\n",
                   1},
        ReportCase{"werror_undone", "MODULE m\nUSE std;\nSUB main\n  putn 70000;\nRET\nEND\n",
                   {"-Werror", "-Wno-error", "-Wno-number-range"}, "", 0},
        ReportCase{"werror_without_a_warning", "MODULE m\nSUB main\nRET\nEND\n", {"-Werror"}, "", 0},
        ReportCase{"redefinition_warning_turned_off",
                   "MODULE m\nSUB main\nRET\nSUB main\nRET\nEND\n", {"-Wno-redefinition"}, "", 0},
        // A letter that is no directive is the fault, not the toggle after it.
        ReportCase{"unknown_directive_at_its_letter", "{$V-,q+}\nMODULE m\nSUB main\nRET\nEND\n", {},
                   "prog.q7:1:6: error: unknown directive\n{$V-,q+}\n     ^\n", 1},
        ReportCase{"known_directive_at_the_wrong_value", "{$R+}\nMODULE m\nSUB main\nRET\nEND\n", {},
                   "prog.q7:1:4: error: unknown directive\n{$R+}\n   ^\n", 1},
        ReportCase{"classic_form_on_standard_error",
                   "MODULE m\nSUB main\n  later;\nRET\nEND\n",
                   {"--diagnostics=classic"},
                   "\n**ERROR** (prog.q7) unknown identifier later in line 6 column 1.\n",
                   1},
        ReportCase{"no_position_before_the_source", "", {"--config", "none.cfg"},
                   "q7c: error: cannot read configuration none.cfg\n", 1}));

// A long source is read in pieces; the positions count from the start of
// the file all the same.
TEST(Q7cReportsInLongSources, CountFromTheStartOfTheFile) {
  std::string source = "MODULE m\nUSE std;\nSUB main\n";
  const int filler = 20000;  // lines of 20 bytes: well past one piece
  for (int i = 0; i < filler; ++i) source += "  { filler line  }\n";
  source += "  putn 70000;\n  nowhere;\nRET\nEND\n";
  FrontEndFolder folder({{"prog.q7", source}});
  ProcessResult run = folder.Q7c({"prog.q7"});
  const std::string numberLine = std::to_string(filler + 4), nameLine = std::to_string(filler + 5);
  EXPECT_EQ(run.err, "prog.q7:" + numberLine + ":8: warning: number 70000 does not fit in 16 bits and becomes 4464\n"
                     "  putn 70000;\n       ^\n"
                     "prog.q7:" + nameLine + ":3: error: unknown identifier nowhere\n  nowhere;\n  ^\n");
  EXPECT_EQ(run.status, 1);
}

// A used module is searched by its DOS-style name; the report names the
// file as it is on the host.
TEST(Q7cReportsInModules, NameTheUsedFileAsTheHostSeesIt) {
  FrontEndFolder folder({{"mods/bad.q7", "MODULE bad\nSUB star\n  nothing;\nRET\nEND\n"},
                         {"prog.q7", "MODULE p\nSUB main\nRET\nUSE bad;\nEND\n"}});
  ProcessResult run = folder.Q7c({"-I", "mods", "prog.q7"});
  EXPECT_EQ(run.err, "mods/bad.q7:3:3: error: unknown identifier nothing\n  nothing;\n  ^\n");
  EXPECT_EQ(run.status, 1);
}

// A library whose routine calls out of its own code: the check of the
// library inspector finds it, and q7c warns where the library is used
// when the program takes the routine in.
TEST(Q7cLibraryHazards, WarnAtTheUseUnlessTurnedOff) {
  // The header, one record (link 0, marker, priority 1, no parameters, "p"), then call 0101h.
  const std::string library("lib7q\x07\x00" "\x00\x00\x1B\x01\x00p\x00" "\xE8\xF0\xFF", 17);
  FrontEndFolder folder({{"libs/hz.lib", library}, {"prog.q7", "MODULE p\nUSE hz;\nSUB main\n  p;\nRET\nEND\n"},
                         {"unused.q7", "MODULE p\nUSE hz;\nSUB main\nRET\nEND\n"}});
  ProcessResult warned = folder.Q7c({"-L", "libs", "prog.q7"});
  EXPECT_EQ(warned.err,
            "prog.q7:2:5: warning: library libs/hz.lib at 000Eh: routine p calls 0101h, outside its code\n"
            "USE hz;\n    ^\n");
  EXPECT_EQ(warned.status, 0);
  ProcessResult quiet = folder.Q7c({"-Wno-library-hazard", "-L", "libs", "prog.q7"});
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.status, 0);
  // A routine the program does not take in is no hazard to it.
  EXPECT_EQ(folder.Q7c({"-L", "libs", "unused.q7"}).err, "");
}

// No output replaces a file the compile read: the configuration, a library.
TEST(Q7cOutputs, NeverReplaceTheConfigurationOrALibrary) {
  const std::string config = "module\n.\nlibrary\nlibs\n";
  const std::string library("lib7q\x07\x00" "\x00\x00\x1B\x01\x00p\x00" "\xC3", 15);
  FrontEndFolder folder({{"q7x86.cfg", config}, {"libs/hz.lib", library}, {"prog.q7", "MODULE p\nUSE hz;\nSUB main\nRET\nEND\n"}});
  for (auto [args, error] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"-l", "q7x86.cfg", "prog.q7"}, "q7c: error: cannot overwrite configuration q7x86.cfg\n"},
           {{"--map", "libs/HZ.LIB", "prog.q7"}, "q7c: error: cannot overwrite library libs/HZ.LIB\n"},
           {{"-o", "Q7X86.CFG", "prog.q7"}, "q7c: error: cannot overwrite configuration Q7X86.CFG\n"}}) {
    ProcessResult run = folder.Q7c(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, error);
  }
  EXPECT_EQ(folder.Read("q7x86.cfg"), config);
  EXPECT_EQ(folder.Read("libs/hz.lib"), library);
  EXPECT_EQ(FilesIn(folder.path()), (std::set<std::string>{"libs", "libs/hz.lib", "prog.q7", "q7x86.cfg"}));
}

// Under -Werror a compile that warned writes nothing: an earlier target,
// listing and map stay as they were.
TEST(Q7cWarningsAsErrors, LeaveEveryEarlierFileAsItWas) {
  FrontEndFolder folder({{"prog.q7", "MODULE m\nUSE std;\nSUB main\n  putn 70000;\nRET\nEND\n"},
                         {"q7x86.cfg", StdLibraryConfig()}, {"prog.com", "old"}, {"prog.map", "old map"}});
  ProcessResult run = folder.Q7c({"-Werror", "--map", "prog.map", "-l", "prog.lst", "prog.q7"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(folder.Read("prog.com"), "old");
  EXPECT_EQ(folder.Read("prog.map"), "old map");
  EXPECT_EQ(FilesIn(folder.path()).count("prog.lst"), 0u);
}

// The help lists every warning by its flag, with its default.
TEST(Q7cCommandLine, HelpListsEveryWarningWithItsDefault) {
  FrontEndFolder folder;
  const std::string help = folder.Q7c({"--help"}).out;
  for (const WarningInfo& info : kWarnings) {
    const std::string flag = std::string("  ") + info.name + " ";
    const auto at = help.find(flag);
    ASSERT_NE(at, std::string::npos) << flag;
    const std::string line = help.substr(at, help.find('\n', at) - at);
    EXPECT_NE(line.find(info.onByDefault ? "(on)" : "(off)"), std::string::npos) << line;
  }
  for (const char* flag : {"-Wall", "-Werror", "-w"}) EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

// The command line itself: help and version on standard output with
// status 0, mistakes on standard error with status 1.
TEST(Q7cCommandLine, AnswersHelpVersionAndMistakes) {
  const std::string source = "MODULE p\nSUB main\nRET\nEND\n";
  FrontEndFolder folder({{"p.q7", source}});
  struct Row {
    std::vector<std::string> args;
    const char* outHas;
    const char* errHas;
    int status;
  };
  const std::vector<Row> rows = {
      {{"--help"}, "Usage: q7c [OPTIONS] source", "", 0},
      {{"--version"}, "q7c ", "", 0},
      {{}, "", "q7c: error: source is required", 1},
      {{"-Wno-such-thing", "p.q7"}, "", "q7c: error: unknown warning option -Wno-such-thing", 1},
      {{"--diagnostics=fancy", "p.q7"}, "", "q7c: error: --diagnostics", 1},
      {{"p.q7", "-o"}, "", "q7c: error: ", 1},
      {{"missing.q7"}, "", "q7c: error: missing.q7: can'nt open text", 1},
      {{"-l", "nofolder/p.lst", "p.q7"}, "", "q7c: error: cannot write nofolder/p.lst", 1},
      {{"--map", "P.Q7", "p.q7"}, "", "q7c: error: cannot overwrite source P.Q7", 1},
      // A listing over the program, or the map over the listing, would leave one file posing as two.
      {{"-l", "p.com", "p.q7"}, "", "q7c: error: cannot write two outputs to p.com", 1},
      {{"-l", "p.lst", "--map", "./P.LST", "p.q7"}, "", "q7c: error: cannot write two outputs to ./P.LST", 1},
  };
  for (const Row& row : rows) {
    ProcessResult run = folder.Q7c(row.args);
    EXPECT_EQ(run.status, row.status) << row.args.size();
    EXPECT_NE(run.out.find(row.outHas), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(row.errHas), std::string::npos) << run.err;
    if (row.status == 0) {
      EXPECT_EQ(run.err, "");
    }
  }
  EXPECT_EQ(folder.Read("p.q7"), source);
  // A run that failed for its listing or map leaves no program behind.
  EXPECT_EQ(FilesIn(folder.path()), (std::set<std::string>{"p.q7"}));
}

}  // namespace
}  // namespace q7::test
