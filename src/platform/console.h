#pragma once
#include <iosfwd>

namespace q7::platform {

bool StdinIsTerminal();
bool StdoutIsTerminal();

// Stands in for the BIOS video-mode switch: clears the screen, but only
// when standard output is a terminal.
void ClearScreenIfTerminal(std::ostream& out);

// Stands in for the BIOS key wait after an error: only when standard input
// is a terminal, so scripted and redirected runs never block.
void WaitForKeyIfTerminal();

}  // namespace q7::platform
