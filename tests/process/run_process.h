#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace q7::test {

// What one run of the compiler gave.
struct ProcessResult {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status, or -1 when it did not exit normally
};

// Runs the built compiler with the arguments in the folder, with standard
// input not a terminal (it reads from /dev/null). A file size limit in bytes
// (RLIMIT_FSIZE, as ulimit -f sets it) stands in for a full disk.
ProcessResult RunCompiler(const std::filesystem::path& folder, const std::vector<std::string>& args,
                          std::optional<long> fileSizeLimit = std::nullopt);
// The same for any program, named by its path.
ProcessResult RunProgram(const std::string& program, const std::filesystem::path& folder,
                         const std::vector<std::string>& args, std::optional<long> fileSizeLimit = std::nullopt);

}  // namespace q7::test
