#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "parser/target_kind.h"

namespace q7 {

// The source and target names formed from the command line.
struct FileNames {
  std::string Source;
  // The target as typed when it carries its own extension, else the name
  // the default extension is appended to.
  std::string TargetName;
  bool TargetTyped = false;
  bool LowerCaseExtension = false;  // "com" and "lib", as Unix tools write them

  // The file to write once the target kind (module or library) is known.
  std::string Target(TargetKind kind) const;
};

// From the first and, when given, the second argument as typed.
FileNames NameFiles(const std::string& source, const std::optional<std::string>& target);

}  // namespace q7
