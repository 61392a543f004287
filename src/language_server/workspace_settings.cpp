/*
 * Builds the workspace settings from the params of an initialize request. The root is settled
 * first, because each relative folder and the configuration file name are then joined to it.
 * Options that are left out keep the defaults of the settings, while one of the wrong type ends
 * the whole reading with a RequestError.
 */
#include "language_server/workspace_settings.h"

#include <filesystem>

#include "language_server/uri.h"

namespace q7::language_server {
namespace {

// With root "/work", "lib" becomes "/work/lib" and "/opt/lib" stays as it is. An empty root leaves
// a relative folder unchanged.
std::string Anchored(const std::string& root, const std::string& folder) {
  const std::filesystem::path path(folder);
  return path.is_absolute() || root.empty() ? folder : (std::filesystem::path(root) / path).string();
}

// A missing key gives an empty list; the order of the folders is kept.
std::vector<std::string> Folders(const Json& options, const char* key, const std::string& root) {
  std::vector<std::string> folders;
  if (!options.contains(key)) return folders;
  const Json& list = options[key];
  if (!list.is_array()) throw RequestError{ErrorCode::InvalidParams, std::string(key) + " is a list of folders"};
  for (const Json& folder : list) {
    if (!folder.is_string()) throw RequestError{ErrorCode::InvalidParams, std::string(key) + " is a list of folders"};
    folders.push_back(Anchored(root, folder.get<std::string>()));
  }
  return folders;
}

// Tries the sources in order and takes the first that gives a path. A URI that PathOfUri turns
// down falls through to the next source, and of several workspace folders just the first is looked
// at. The process's current folder is the last resort.
std::string RootOf(const Json& params) {
  if (params.contains("workspaceFolders") && params["workspaceFolders"].is_array() &&
      !params["workspaceFolders"].empty()) {
    if (const auto path = PathOfUri(params["workspaceFolders"][0].value("uri", ""))) return *path;
  }
  if (params.contains("rootUri") && params["rootUri"].is_string()) {
    if (const auto path = PathOfUri(params["rootUri"].get<std::string>())) return *path;
  }
  if (params.contains("rootPath") && params["rootPath"].is_string()) return params["rootPath"].get<std::string>();
  return std::filesystem::current_path().string();
}

}  // namespace

WorkspaceSettings SettingsOf(const Json& params) {
  WorkspaceSettings settings;
  settings.Root = RootOf(params);
  const Json options = params.value("initializationOptions", Json::object());
  // Options sent as null, or as anything else but an object, count as none: the root is still
  // returned.
  if (!options.is_object()) return settings;
  settings.ModuleDirs = Folders(options, "moduleDirs", settings.Root);
  settings.LibraryDirs = Folders(options, "libraryDirs", settings.Root);
  if (options.contains("config")) {
    if (!options["config"].is_string()) throw RequestError{ErrorCode::InvalidParams, "config is a file name"};
    settings.ConfigFile = Anchored(settings.Root, options["config"].get<std::string>());
  }
  if (options.contains("debounce")) {
    if (!options["debounce"].is_number_unsigned())
      throw RequestError{ErrorCode::InvalidParams, "debounce is a number of milliseconds"};
    settings.Debounce = std::chrono::milliseconds(options["debounce"].get<unsigned>());
  }
  return settings;
}

}  // namespace q7::language_server
