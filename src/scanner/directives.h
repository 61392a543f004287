#pragma once

namespace q7 {

struct Context;

// Reads one directive of a "{$...}" list; letter is the unconsumed look-ahead.
void ReadDirective(Context& ctx, char letter);
// Applies "+", "-" or "*" to a boolean option.
void SetToggle(Context& ctx, bool& option, char toggle);

}  // namespace q7
