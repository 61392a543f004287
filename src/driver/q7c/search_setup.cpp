#include "driver/q7c/search_setup.h"

#include <filesystem>
#include <system_error>

namespace q7c {

std::string TargetStemBeside(const std::string& source) {
  std::size_t separator = source.find_last_of("\\/");
  std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  std::size_t point = source.rfind('.');
  // A leading point is part of the name (".hidden"), not an extension.
  if (point == std::string::npos || point <= nameStart) return source + ".";
  return source.substr(0, point + 1);
}

std::vector<std::string> InstalledLibraryDirs() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  std::filesystem::path prefix = self.parent_path().parent_path();
  if (std::filesystem::is_directory(prefix / "lib" / "q7", error)) return {(prefix / "lib" / "q7").string()};
  // A build tree compiles the libraries into lib/ beside bin/.
  if (std::filesystem::exists(prefix / "CMakeCache.txt", error)) return {(prefix / "lib").string()};
  return {};
}

}  // namespace q7c
