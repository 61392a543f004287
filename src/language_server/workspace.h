#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "language_server/analysis.h"
#include "language_server/document_store.h"
#include "language_server/workspace_settings.h"

namespace q7::language_server {

// The open documents and the compiles of the programs they belong to. A
// document that another open document uses (a module source) is compiled
// as part of that program; any other is the main source of its own. Each
// program is compiled again only after one of its files changed, and
// forgotten when its main document is closed.
class Workspace {
 public:
  // installedLibraries: searched after the configured library folders.
  void Configure(WorkspaceSettings settings, std::vector<std::string> installedLibraries);
  const WorkspaceSettings& Settings() const { return settings_; }
  DocumentStore& Documents() { return documents_; }

  // The file's text changed, or its document was opened or closed.
  void Changed(const std::string& path);

  // The compile of the program the file is part of, made now when a file
  // of it changed since.
  const Analysis& AnalysisFor(const std::string& path);

  // The compile of a library's source, which lies beside its .LIB file
  // (std.q7 beside std.LIB) and holds the routines' definitions and their
  // contracts; made once for each file. Nothing when there is no source.
  const Analysis* LibrarySource(const std::string& libraryFile);

 private:
  struct Program {
    std::unique_ptr<Analysis> analysis;
    bool stale = true;
  };
  std::string MainFor(const std::string& path);
  compiler::Request RequestFor(const std::string& source) const;
  std::unique_ptr<Analysis> Compile(const std::string& main);

  WorkspaceSettings settings_;
  std::vector<std::string> installedLibraries_;
  DocumentStore documents_;
  std::map<std::string, Program> programs_;  // by main source
  std::map<std::string, std::unique_ptr<Analysis>> librarySources_;
};

}  // namespace q7::language_server
