/*
 * Clears the screen or waits for a key only on a terminal, so redirected output gets no escape
 * codes and piped input loses no byte.
 */
#include "platform/console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>

namespace q7::platform {

bool StdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

void ClearScreenIfTerminal(std::ostream& out) {
  if (!StdoutIsTerminal()) return;
  out << "\x1b[2J\x1b[H";  // erase the display, cursor to the top left
  out.flush();
}

void WaitForKeyIfTerminal() {
  if (!StdinIsTerminal()) return;
  termios saved;
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
  // One key, unechoed, without waiting for Enter.
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  char key;
  // A signal can interrupt the read with EINTR, so it is retried; end of input or another error
  // ends the wait.
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace q7::platform
