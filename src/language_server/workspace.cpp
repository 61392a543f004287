#include "language_server/workspace.h"

#include <filesystem>

#include "diagnostics/warning_kinds.h"
#include "language_server/anchored_files.h"
#include "platform/host_files.h"
#include "platform/overlay_files.h"

namespace q7::language_server {

void Workspace::Configure(WorkspaceSettings settings, std::vector<std::string> installedLibraries) {
  settings_ = std::move(settings);
  installedLibraries_ = std::move(installedLibraries);
  programs_.clear();
  librarySources_.clear();
}

void Workspace::Changed(const std::string& path) {
  for (auto it = programs_.begin(); it != programs_.end();) {
    // A program whose main document is closed is dropped: the store and
    // the compiles together hold no more than the editor has open.
    if (!documents_.Find(it->first)) {
      it = programs_.erase(it);
      continue;
    }
    if (it->first == path || (it->second.analysis && it->second.analysis->Reads(path))) it->second.stale = true;
    ++it;
  }
}

std::string Workspace::MainFor(const std::string& path) {
  for (auto& [main, program] : programs_) {
    if (main != path && program.analysis && program.analysis->Reads(path) && documents_.Find(main)) {
      programs_.erase(path);  // its own compile as a program is no longer wanted
      return main;
    }
  }
  return path;
}

const Analysis& Workspace::AnalysisFor(const std::string& path) {
  const std::string main = MainFor(Analysis::Normal(path));
  Program& program = programs_[main];
  if (program.stale || !program.analysis) {
    program.analysis = Compile(main);
    program.stale = false;
  }
  return *program.analysis;
}

compiler::Request Workspace::RequestFor(const std::string& source) const {
  compiler::Request request;
  request.Source = source;
  request.Search.ModuleDirs = settings_.ModuleDirs;
  request.Search.LibraryDirs = settings_.LibraryDirs;
  request.Search.ConfigFile = settings_.ConfigFile.value_or("q7x86.cfg");
  request.Search.ConfigRequired = settings_.ConfigFile.has_value();
  request.Search.FallbackLibraryDirs = installedLibraries_;
  // Reports as q7c gives them, with every warning q7c gives by default.
  request.Diagnostics.ShowSource = true;
  request.Diagnostics.Program = "q7c";
  for (const WarningInfo& warning : kWarnings)
    request.Diagnostics.Enabled.set(static_cast<std::size_t>(warning.kind), warning.onByDefault);
  request.NameMissingSource = true;
  request.Want.Lines = false;
  return request;
}

std::unique_ptr<Analysis> Workspace::Compile(const std::string& main) {
  // A provider of the compile's own: each folder is listed afresh, so a
  // file saved since the last compile is seen.
  platform::HostFiles host;
  platform::OverlayFiles overlay(host);
  std::map<std::string, std::string> buffers;
  for (const auto& [path, document] : documents_.All()) {
    overlay.SetBuffer(path, document.text);
    buffers.emplace(path, document.text);
  }
  AnchoredFiles files(overlay, settings_.Root);
  compiler::Request request = RequestFor(main);
  request.Files = &files;
  compiler::Result result = compiler::Compile(request);
  // The sources by the names their files have, as the symbols name them:
  // "USE shapes" opens shapes.Q7, which is shapes.q7 on the disk.
  for (std::string& source : result.SourcesRead) source = files.Resolve(source).value_or(source);
  return std::make_unique<Analysis>(main, std::move(result), buffers);
}

const Analysis* Workspace::LibrarySource(const std::string& libraryFile) {
  const std::filesystem::path library(libraryFile);
  std::filesystem::path source = library;
  source.replace_extension(".q7");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source, ec)) return nullptr;
  auto found = librarySources_.find(source.string());
  if (found == librarySources_.end()) {
    platform::HostFiles host;
    compiler::Request request;
    request.Source = source.string();
    request.Search.ConfigFile = std::nullopt;
    request.Files = &host;
    found = librarySources_.emplace(source.string(),
                                    std::make_unique<Analysis>(source.string(), compiler::Compile(request),
                                                               std::map<std::string, std::string>{}))
                .first;
  }
  return found->second.get();
}

}  // namespace q7::language_server
