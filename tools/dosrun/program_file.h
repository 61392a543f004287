#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>

namespace dosrun {

// A program that cannot be run as named; the text says why, and what to do.
class ProgramLookupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Finds the .COM file a command line names, as DOS finds a program: the
// name as given ("\\" and "/" separate folders, each matched exactly, then
// without regard to case), else with ".COM" added when it has no extension.
// A Q7 source is refused with a hint to compile it first. Throws
// ProgramLookupError.
std::filesystem::path FindProgram(const std::string& named);

}  // namespace dosrun
