/*
 * Turns the result of a compile into publishDiagnostics notifications, one list for each file.
 * After groups the diagnostics by file and has DiagnosticJson convert them, then adds the files
 * remembered from its last call for the same main source, so that marks which no longer hold are
 * cleared. After thus picks the file, and DiagnosticJson the range inside it.
 */
#include "language_server/diagnostics_feature.h"

#include "language_server/protocol_places.h"
#include "language_server/uri.h"
#include "language_server/workspace.h"

namespace q7::language_server {
namespace {

constexpr int kError = 1, kWarning = 2;

Json DiagnosticJson(const Analysis& analysis, const compiler::Diagnostic& diagnostic, const std::string& file) {
  Json result = {
      {"severity", diagnostic.Severity == Severity::Error ? kError : kWarning},
      {"source", "q7c"},
      {"message", diagnostic.Message},
  };
  if (diagnostic.Line > 0 && diagnostic.File == file) {
    result["range"] = RangeAt(analysis, file, diagnostic.Line, diagnostic.Column);
  } else {
    // A fault of no place in this file (a library that cannot be loaded, a
    // line of the configuration) stands at its top and says where it is.
    result["range"] = RangeAt(analysis, file, 1, 1, 0);
    if (diagnostic.Line > 0) {
      result["message"] = diagnostic.File + ":" + std::to_string(diagnostic.Line) + ": " + diagnostic.Message;
    }
  }
  if (!diagnostic.Warning.empty()) result["code"] = diagnostic.Warning;
  Json related = Json::array();
  for (const compiler::Note& note : diagnostic.Notes) {
    if (note.Line == 0) continue;
    related.push_back({{"location", LocationAt(analysis, note.File, note.Line, note.Column)},
                       {"message", note.Message}});
  }
  if (!related.empty()) result["relatedInformation"] = related;
  return result;
}

}  // namespace

std::vector<Json> DiagnosticsPublisher::After(Workspace& workspace, const std::string& path) {
  const Analysis& analysis = workspace.AnalysisFor(path);
  std::map<std::string, Json> byFile;
  // A file without diagnostics still gets its empty list, which makes the editor drop what it
  // showed there before.
  for (const std::string& source : analysis.Sources()) byFile[source] = Json::array();
  for (const compiler::Diagnostic& diagnostic : analysis.Result().Diagnostics) {
    std::string file = diagnostic.File.empty() ? analysis.MainPath() : diagnostic.File;
    if (!analysis.Reads(file)) file = analysis.MainPath();
    byFile[file].push_back(DiagnosticJson(analysis, diagnostic, file));
  }
  std::set<std::string>& shown = shown_[analysis.MainPath()];
  // emplace leaves a list filled above as it is, and adds an empty one only for a file that is no
  // longer among them.
  for (const std::string& earlier : shown) byFile.emplace(earlier, Json::array());
  shown.clear();
  std::vector<Json> notifications;
  for (auto& [file, list] : byFile) {
    // Must come before the move below, which takes the content out of the list.
    if (!list.empty()) shown.insert(file);
    Json params = {{"uri", UriOfPath(file)}, {"diagnostics", std::move(list)}};
    if (const OpenDocument* document = workspace.Documents().Find(file)) params["version"] = document->version;
    notifications.push_back(Notification("textDocument/publishDiagnostics", std::move(params)));
  }
  return notifications;
}

}  // namespace q7::language_server
