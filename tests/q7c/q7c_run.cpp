/*
 * Fills a scratch folder with a test's files and runs q7c or dosrun there, so relative paths in
 * the arguments resolve inside it.
 */
#include "q7c/q7c_run.h"

namespace q7::test {

FrontEndFolder::FrontEndFolder(const std::map<std::string, std::string>& files) {
  for (const auto& [name, content] : files) dir_.Write(name, content);
}

ProcessResult FrontEndFolder::Q7c(const std::vector<std::string>& args) const {
  return RunProgram(Q7C_PROGRAM, dir_.path(), args);
}

ProcessResult FrontEndFolder::Dosrun(const std::string& program) const {
  return RunProgram(DOSRUN_PROGRAM, dir_.path(), {program});
}

// The section name takes one line, its folder the next.
std::string StdLibraryConfig() { return std::string("library\n") + Q7_LIBRARY_DIR + "\n"; }

}  // namespace q7::test
