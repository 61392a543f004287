#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "language_server/json_rpc.h"

namespace q7::language_server {

// Where modules and libraries are found, as q7c's -I, -L and --config say:
// from the client's initializationOptions, else q7x86.cfg in the
// workspace's folder.
struct WorkspaceSettings {
  std::string Root;                     // the workspace's folder; relative folders start here
  std::vector<std::string> ModuleDirs;  // searched before the configuration's module folders
  std::vector<std::string> LibraryDirs;
  std::optional<std::string> ConfigFile;  // nothing: q7x86.cfg in Root, if there is one
  std::chrono::milliseconds Debounce{200};  // quiet time after a change before it is compiled
};

// The settings of an initialize request's params; a field of the wrong
// type is a RequestError.
WorkspaceSettings SettingsOf(const Json& initializeParams);

}  // namespace q7::language_server
