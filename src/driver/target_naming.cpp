#include "driver/target_naming.h"


namespace q7 {
namespace {

bool HasPoint(const std::string& name) { return name.find('.') != std::string::npos; }

// A point with characters behind it in the last path component: the name
// already says which file it is (DOS kept such an extension as given).
bool HasOwnExtension(const std::string& name) {
  std::size_t separator = name.find_last_of("\\/");
  std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  std::size_t point = name.find('.', start);
  return point != std::string::npos && point + 1 < name.size();
}

}  // namespace

std::string FileNames::Target(TargetKind kind) const {
  if (TargetTyped) return TargetName;
  if (LowerCaseExtension) return TargetName + (kind == TargetKind::Library ? "lib" : "com");
  return TargetName + (kind == TargetKind::Library ? "LIB" : "COM");
}

FileNames NameFiles(const std::string& source, const std::optional<std::string>& target) {
  FileNames names;
  names.Source = HasPoint(source) ? source : source + ".q7";
  if (target) {
    names.TargetTyped = HasOwnExtension(*target);
    names.TargetName = HasPoint(*target) ? *target : *target + ".";
  } else {
    // Up to and including the first point: "prog.q7" gives "prog.".
    std::size_t point = source.find('.');
    names.TargetName = point == std::string::npos ? source + "." : source.substr(0, point + 1);
  }
  return names;
}

}  // namespace q7
