#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace q7lib {

// Exit statuses of the inspector.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusFailed = 1;  // unreadable or invalid file, unknown routine
inline constexpr int kStatusUsage = 2;   // bad command line

enum class Mode { List, Disassemble, Check };

struct InspectRequest {
  std::string file;
  Mode mode = Mode::List;
  std::vector<std::string> names;  // routines to disassemble; all when empty
  bool linked = false;             // show the frame added when a program links a routine
};

// Carries out one run: the report on `out`, problems and failures on `err`
// (on `out` for a check, whose report they are). Returns the exit status.
int Inspect(const InspectRequest& request, std::ostream& out, std::ostream& err);

}  // namespace q7lib
