#pragma once
#include <string>

namespace q7 {

struct Context;

// Writes the code image to the target, atomically: the target changes only
// by the final rename of the complete image. Stops with an error when the
// target cannot be written, leaving an earlier file of that name as it was;
// refuses to replace the source file itself.
void WriteTarget(Context& ctx, const std::string& target, const std::string& source);

}  // namespace q7
