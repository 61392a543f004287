#pragma once
#include <stdexcept>
#include <string>

namespace dosrun::gdb {

// A connection that cannot be made: a port taken, a console file that
// cannot be written.
class ConnectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The descriptors the protocol travels on.
struct Connection {
  int in = -1;
  int out = -1;
};

// "-": the protocol on this process's stdin and stdout, which are then
// given to the program's console: the file `console` (input then ends at
// once), else the controlling terminal, else (no terminal, as under a test)
// standard error with no input. A port: waits on 127.0.0.1 for one client,
// saying where on standard error (port 0 takes a free one); the program
// keeps this process's console unless `console` names a file.
Connection OpenConnection(const std::string& where, const std::string& console);

}  // namespace dosrun::gdb
