/*
 * Declares the options, lets CLI11 check and store them, and turns the outcome into a request or
 * an exit status. The file, the names and the linked flag are written straight into the request,
 * while two local flags hold the choice of mode until parsing has succeeded. The status is set
 * only when nothing is returned.
 */
#include "q7lib/command_line.h"

#include <CLI/CLI.hpp>

namespace q7lib {

std::optional<InspectRequest> ParseCommandLine(int argc, char** argv, int& status) {
  InspectRequest request;
  bool disassemble = false;
  bool check = false;
  CLI::App app{
      "Inspects a Q7 .LIB library: lists its routines in file order with their priority,\n"
      "parameter bytes, code offset and size (offsets are file offsets; an address in the\n"
      "library is its offset + 100h).\n"
      "Exit status: 0 when the file is valid (and every NAME was found), 1 when it cannot\n"
      "be read, has errors or lacks a NAME, 2 for a bad command line.",
      "q7lib"};
  app.add_option("FILE", request.file, "The .LIB file")->required();
  auto* names =
      app.add_option("NAME", request.names, "With --disassemble: only the routines of these names (as listed)");
  auto* disassembleFlag =
      app.add_flag("-d,--disassemble", disassemble,
                   "Also disassemble each routine's code (16-bit x86) at its addresses in the library");
  auto* checkFlag = app.add_flag("-c,--check", check,
                                 "Validate the file: one line per problem on stdout, then a summary; "
                                 "exit status 0 when it is valid, 1 otherwise");
  auto* linkedFlag = app.add_flag("--linked", request.linked,
                                  "With --disassemble: also show the entry and exit code that a program "
                                  "wraps around a routine when it links it");
  // Giving both is a parse error, so at most one of the mode assignments below takes effect; with
  // neither, the mode stays List.
  disassembleFlag->excludes(checkFlag);
  // A NAME without --disassemble is a usage error rather than silently ignored.
  names->needs(disassembleFlag);
  linkedFlag->needs(disassembleFlag);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Here exit prints the help or the error message and returns 0 for help; CLI11's various
    // nonzero codes all become kStatusUsage.
    status = app.exit(error) == 0 ? kStatusOk : kStatusUsage;
    return std::nullopt;
  }
  if (disassemble) request.mode = Mode::Disassemble;
  if (check) request.mode = Mode::Check;
  return request;
}

}  // namespace q7lib
