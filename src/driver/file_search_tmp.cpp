// Temporary until the driver lands.
#include "driver/file_search.h"
#include "platform/files.h"

namespace q7 {
std::string SearchFile(const std::string& name, const std::string& directories) {
  if (platform::IsExistingRegularFile(name)) return name;
  // An empty list ends here; the loop would take it as one empty entry and try "\" plus the name.
  if (directories.empty()) return "";
  std::size_t start = 0;
  while (start <= directories.size()) {
    std::size_t end = directories.find(';', start);
    if (end == std::string::npos) end = directories.size();
    std::string dir = directories.substr(start, end - start);
    std::string candidate = dir;
    // From "C:\LIB;D:" the candidates are "C:\LIB\" plus the name, then "D:" plus the name; an
    // empty entry gives "\" plus the name.
    if (dir.empty() || (dir.back() != ':' && dir.back() != '\\')) candidate += '\\';
    candidate += name;
    if (platform::IsExistingRegularFile(candidate)) return candidate;
    if (end == directories.size()) break;
    start = end + 1;
  }
  return "";
}
}  // namespace q7
