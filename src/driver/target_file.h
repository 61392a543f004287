#pragma once
#include <string>

namespace q7 {

struct Context;

// Writes the code image to the target, atomically. Stops with an error, and
// leaves no file of that name, when the target cannot be written; refuses
// to replace the source file itself.
void WriteTarget(Context& ctx, const std::string& target, const std::string& source);

// After a failed run: removes an earlier file of the target's name, so that
// no stale target survives (never the source file itself).
void DiscardTarget(const std::string& target, const std::string& source);

}  // namespace q7
