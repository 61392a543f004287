// q7lib: lists, disassembles and checks Q7 .LIB libraries; see
// ParseCommandLine and the README for the options and exit statuses.
#include <exception>
#include <iostream>

#include "q7lib/command_line.h"
#include "q7lib/inspector.h"

int main(int argc, char** argv) {
  int status = 0;
  std::optional<q7lib::InspectRequest> request = q7lib::ParseCommandLine(argc, argv, status);
  if (!request) return status;
  try {
    return q7lib::Inspect(*request, std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "q7lib: " << error.what() << '\n';
    return q7lib::kStatusFailed;
  }
}
