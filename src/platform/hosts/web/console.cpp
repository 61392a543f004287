// The browser has no terminal: emscripten's isatty says yes to every
// descriptor, but the page's streams are strings, as a pipe's are.
#include "platform/console.h"

#include <ostream>

namespace q7::platform {

bool StdinIsTerminal() { return false; }

bool StdoutIsTerminal() { return false; }

void ClearScreenIfTerminal(std::ostream&) {}

void WaitForKeyIfTerminal() {}

}  // namespace q7::platform
