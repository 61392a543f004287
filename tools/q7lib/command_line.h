#pragma once
#include <optional>

#include "q7lib/inspector.h"

namespace q7lib {

// Parses the inspector's options. Returns nothing when the run is over
// already (help shown, or an error reported), with the status in `status`.
std::optional<InspectRequest> ParseCommandLine(int argc, char** argv, int& status);

}  // namespace q7lib
