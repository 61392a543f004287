/*
 * Gives a test a folder of its own and runs programs in it through the shell. Files are written
 * and read in binary, so their bytes arrive unchanged. RunTool sends both output streams to files
 * in the folder, reads them back once the command has ended and then removes them.
 */
#include "q7lib/scratch_folder.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace q7lib::test {
namespace fs = std::filesystem;
namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadText(const fs::path& file) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ScratchFolder::ScratchFolder() {
  // mkdtemp writes the chosen name over the six X's, so it needs a string it may change.
  std::string pattern = (fs::temp_directory_path() / "q7lib_test.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path ScratchFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  const fs::path file = path_ / name;
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // its path is returned.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file;
}

fs::path ScratchFolder::Write(const std::string& name, const std::string& text) const {
  return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ScratchFolder::Read(const std::string& name) const {
  const std::string text = ReadText(path_ / name);
  return std::vector<uint8_t>(text.begin(), text.end());
}

ToolRun RunTool(const fs::path& folder, const std::string& program, const std::vector<std::string>& args) {
  const fs::path outFile = folder / ".tool.out";
  const fs::path errFile = folder / ".tool.err";
  // The folder should be an absolute path, since the shell opens the redirections after the cd. If
  // the cd fails, the program does not run.
  std::string command = "cd " + Quoted(folder.string()) + " && " + Quoted(program);
  for (const std::string& arg : args) command += " " + Quoted(arg);
  command += " </dev/null >" + Quoted(outFile.string()) + " 2>" + Quoted(errFile.string());
  const int raw = std::system(command.c_str());
  ToolRun run;
  // This is the shell's status, so a program it cannot find gives 127.
  run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadText(outFile);
  run.err = ReadText(errFile);
  fs::remove(outFile);
  fs::remove(errFile);
  return run;
}

}  // namespace q7lib::test
