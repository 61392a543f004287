/*
 * Turns argv into a Request in two passes. A loop first takes out -w and whatever starts with -W
 * and applies it to the default warnings; CLI11 then parses the remaining arguments into the same
 * Request. An unknown warning name ends the work before CLI11 runs, so a --help beside it is not
 * answered. CLI11 signals help, version and bad usage by exceptions, which become an exit status
 * here.
 */
#include "driver/q7c/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <ostream>
#include <string_view>

namespace q7c {
namespace {

using q7::WarningKind;

// -Wname and -Wno-name, -Wall and -Werror, which CLI11 cannot take as they
// are written; -w is taken apart, since it silences whatever comes.
bool ApplyWarningFlag(std::string_view arg, Request& request, std::ostream& err) {
  // The caller has already matched "-W", so two characters are there to drop.
  std::string_view name = arg.substr(2);
  if (name == "all") {
    request.Warnings.set();
    return true;
  }
  if (name == "error") {
    request.WarningsAreErrors = true;
    return true;
  }
  bool on = true;
  if (name.starts_with("no-")) {
    on = false;
    name.remove_prefix(3);
  }
  // Just "no-error" arrives here as "error", since the plain form returned above.
  if (name == "error") {
    request.WarningsAreErrors = false;
    return true;
  }
  auto kind = q7::WarningNamed(name);
  if (!kind) {
    err << "q7c: error: unknown warning option " << arg << "\n";
    return false;
  }
  // The kind's value is its bit position. Flags apply in the order given, so -Wall followed by
  // -Wno-NAME leaves that one off, while the reverse order turns it on again.
  request.Warnings.set(static_cast<std::size_t>(*kind), on);
  return true;
}

std::string WarningHelp() {
  std::string text =
      "\nWarnings (turn one on with -WNAME, off with -Wno-NAME; -Wall: every one, -w: none; -Werror: a warning fails "
      "the compile):\n";
  for (const q7::WarningInfo& info : q7::kWarnings) {
    std::string name = std::string("  ") + info.name;
    // Pads to column 20 but keeps at least one space before the summary: a 5-letter name with its
    // indent is 7 long and grows to 20, a 22-letter one is 24 and grows to 25.
    name.resize(std::max<std::size_t>(name.size() + 1, 20), ' ');
    text += name + info.summary + (info.onByDefault ? " (on)" : " (off)") + "\n";
  }
  return text;
}

}  // namespace

std::bitset<q7::kWarningKinds> DefaultWarnings() {
  std::bitset<q7::kWarningKinds> on;
  for (const q7::WarningInfo& info : q7::kWarnings) on.set(static_cast<std::size_t>(info.kind), info.onByDefault);
  return on;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  Request request;
  request.Warnings = DefaultWarnings();
  bool silent = false;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "-w") silent = true;
    else if (!arg.starts_with("-W")) rest.emplace_back(arg);
    else if (!ApplyWarningFlag(arg, request, err)) return {std::nullopt, 1};
  }
  // Done after the loop, so "-w -Wall" also ends with no warning on; WarningsAreErrors keeps its
  // value.
  if (silent) request.Warnings.reset();
  std::reverse(rest.begin(), rest.end());  // CLI11 takes the arguments last first

  CLI::App app("Compiles a Q7 source into a DOS .com program or a .lib library.", "q7c");
  app.set_version_flag("--version", "q7c " Q7_VERSION);
  app.add_option("source", request.Source, "the Q7 source file")->required();
  app.add_option("-o", request.Output, "write the target to FILE (default: the source's name with .com or .lib)")
      ->option_text("FILE");
  // One DIR per -I: an option bound to a vector would otherwise go on to take the source name in
  // "-I lib prog" as a second directory.
  app.add_option("-I", request.ModuleDirs, "search DIR for modules, before the configuration's folders")
      ->option_text("DIR")
      ->allow_extra_args(false);
  app.add_option("-L", request.LibraryDirs, "search DIR for libraries, before the configuration's folders")
      ->option_text("DIR")
      ->allow_extra_args(false);
  app.add_option("--config", request.ConfigFile, "read the configuration from FILE instead of q7x86.cfg")
      ->option_text("FILE");
  app.add_option("-l", request.ListingFile, "write a listing of each source line with its address and bytes")
      ->option_text("FILE");
  app.add_option("--map", request.MapFile, "write the address and size of every subroutine, variable and "
                                            "linked routine")
      ->option_text("FILE");
  app.add_flag("-g", request.DebugInfo, "also write NAME.elf beside the program: its code with source lines, "
                                        "subroutines and variables for a debugger (gdb) and dosrun");
  std::string style = "source";
  app.add_option("--diagnostics", style, "report style: source (file:line:col with the line) or classic")
      ->check(CLI::IsMember({"source", "classic"}))
      ->option_text("STYLE");
  app.footer(WarningHelp());
  // CLI11 derives CallForHelp and CallForVersion from ParseError, so their handlers must stand
  // first, or --help would end as an error with status 1.
  try {
    app.parse(std::move(rest));
  } catch (const CLI::CallForHelp& e) {
    out << app.help();
    return {std::nullopt, 0};
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& e) {
    err << "q7c: error: " << e.what() << "\n"
        << "Try 'q7c --help' for more information.\n";
    return {std::nullopt, 1};
  }
  // The IsMember check has rejected other styles by now, so a false result means "source".
  request.ClassicDiagnostics = style == "classic";
  return {request, 0};
}

}  // namespace q7c
