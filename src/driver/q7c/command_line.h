#pragma once
#include <bitset>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/report.h"

namespace q7c {

// What the command line asks for.
struct Request {
  std::string Source;
  std::optional<std::string> Output;       // -o
  std::vector<std::string> ModuleDirs;     // -I, in the order given
  std::vector<std::string> LibraryDirs;    // -L, in the order given
  std::optional<std::string> ConfigFile;   // --config
  std::optional<std::string> ListingFile;  // -l
  std::optional<std::string> MapFile;      // --map
  bool ClassicDiagnostics = false;         // --diagnostics=classic
  bool DebugInfo = false;                  // -g: NAME.elf beside the target
  std::bitset<q7::kWarningKinds> Warnings;
  bool WarningsAreErrors = false;          // -Werror
};

// The warnings q7c gives unless told otherwise, as the table of warnings
// says: all but the forward-call warning, since a name still undefined at
// the end is an error anyway.
std::bitset<q7::kWarningKinds> DefaultWarnings();

// Parses the arguments. Help, version and errors are written to out and
// err; the result is then the exit status instead of a request.
struct ParsedCommandLine {
  std::optional<Request> request;
  int status = 0;
};
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace q7c
