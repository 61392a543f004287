/*
 * Turns a name from the command line into the path of a regular file, or into an error that
 * explains the refusal. FindProgram tries its candidates in order and returns the first hit. Once
 * they have failed, the remaining checks only choose the wording of the error.
 */
#include "dosrun/program_file.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>

#include "platform/files.h"

namespace dosrun {
namespace fs = std::filesystem;
namespace {

std::string Lower(std::string text) {
  // The parameter is unsigned because tolower is undefined for most negative values, which a plain
  // char above 7Fh may have.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The last component of a DOS-style name, whichever separator it uses.
std::string LastComponent(const std::string& named) {
  size_t cut = named.find_last_of("\\/");
  return cut == std::string::npos ? named : named.substr(cut + 1);
}

bool IsQ7Source(const std::string& named) { return Lower(fs::path(named).extension()) == ".q7"; }

std::string CompileFirst(const std::string& source) {
  return source + " is a Q7 source, not a program: compile it first (run " + source +
         "), then run the .COM file it writes";
}

std::optional<fs::path> RegularFile(const std::string& named) {
  std::optional<std::string> found = q7::platform::ResolveDosPath(named);
  std::error_code ec;
  // With an error code passed in, a failed check counts as no regular file instead of throwing.
  if (found && fs::is_regular_file(*found, ec)) return fs::path(*found);
  return std::nullopt;
}

}  // namespace

fs::path FindProgram(const std::string& named) {
  // Decided by the name alone, before any lookup, so a missing .q7 file gets this hint too.
  if (IsQ7Source(LastComponent(named))) throw ProgramLookupError(CompileFirst(named));
  if (std::optional<fs::path> found = RegularFile(named)) return *found;
  // Only the last component counts: in A.B\PROG the dot belongs to the folder, so A.B\PROG.COM is
  // still tried.
  const bool hasExtension = LastComponent(named).find('.') != std::string::npos;
  if (!hasExtension) {
    if (std::optional<fs::path> found = RegularFile(named + ".COM")) return *found;
    if (RegularFile(named + ".q7")) throw ProgramLookupError(CompileFirst(named + ".q7"));
  }
  // Checked only after the .COM attempt, so a folder named PROG does not hide a PROG.COM beside
  // it.
  std::optional<std::string> other = q7::platform::ResolveDosPath(named);
  std::error_code ec;
  if (other && fs::is_directory(*other, ec)) {
    throw ProgramLookupError("cannot run " + named + ": it is a folder");
  }
  if (other && fs::exists(*other, ec)) {
    throw ProgramLookupError("cannot run " + named + ": it is not a regular file");
  }
  throw ProgramLookupError("cannot find the program " + named +
                           (hasExtension ? "" : " (nor " + named + ".COM)"));
}

}  // namespace dosrun
