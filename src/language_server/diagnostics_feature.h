#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "language_server/json_rpc.h"

namespace q7::language_server {

class Workspace;

// The publishDiagnostics notifications after a change of a file: one for
// each source of the program the file belongs to, and an empty one for a
// file that had diagnostics from that program and has none now.
class DiagnosticsPublisher {
 public:
  std::vector<Json> After(Workspace& workspace, const std::string& path);

 private:
  std::map<std::string, std::set<std::string>> shown_;  // by main source: the files given diagnostics
};

}  // namespace q7::language_server
