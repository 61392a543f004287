#pragma once
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "process/run_process.h"
#include "support/test_support.h"

namespace q7::test {

// A scratch folder holding the given files, where q7c and dosrun run.
class FrontEndFolder {
 public:
  explicit FrontEndFolder(const std::map<std::string, std::string>& files = {});
  ProcessResult Q7c(const std::vector<std::string>& args) const;
  // Runs the program with dosrun and returns its standard output.
  ProcessResult Dosrun(const std::string& program) const;
  const std::filesystem::path& path() const { return dir_.path(); }
  std::string Read(const std::string& name) const { return ReadWhole(dir_.path() / name); }

 private:
  ScratchDir dir_;
};

// One compile: the source and flags, the exact standard error, the status.
struct ReportCase {
  const char* name;
  std::string source;
  std::vector<std::string> flags;
  std::string err;
  int status;
};
inline void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

// A configuration naming the folder of the compiled standard library.
std::string StdLibraryConfig();

}  // namespace q7::test
