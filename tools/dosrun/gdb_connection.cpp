/*
 * Sets up the two descriptors that carry the debugger protocol and keeps them apart from the
 * program's own stdin and stdout. With a port, one client is accepted on the loopback address and
 * the socket serves both directions. With "-", the present stdin and stdout are duplicated for the
 * protocol before the console takes their places. Failures are thrown as ConnectionError with the
 * system's reason.
 */
#include "dosrun/gdb_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace dosrun::gdb {
namespace {

std::string SystemError() { return std::strerror(errno); }

// The program's stdin and stdout, away from the protocol.
void MoveConsole(const std::string& console) {
  // Both replacements are opened before descriptors 0 and 1 are overwritten, so a console file
  // that cannot be written leaves them as they were.
  int input = -1, output = -1;
  if (!console.empty()) {
    output = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (output < 0) throw ConnectionError("cannot write the console file " + console + ": " + SystemError());
    input = ::open("/dev/null", O_RDONLY);
  } else {
    int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    if (terminal >= 0) {
      input = terminal;
      output = ::dup(terminal);
    } else {
      input = ::open("/dev/null", O_RDONLY);
      output = ::dup(2);
    }
  }
  if (input < 0 || output < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0)
    throw ConnectionError("cannot give the program a console: " + SystemError());
  ::close(input);
  ::close(output);
}

Connection Listen(const std::string& where) {
  unsigned long port = 0;
  try {
    size_t used = 0;
    port = std::stoul(where, &used);
    // Rejects trailing text such as 1234x. A negative number wraps to a huge value in stoul and
    // fails the range check. The throw lands in the catch below, which gives one message for all
    // bad input.
    if (used != where.size() || port > 65535) throw std::out_of_range(where);
  } catch (const std::exception&) {
    throw ConnectionError("--gdb takes a port number (0-65535) or -, not " + where);
  }
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) throw ConnectionError("cannot open a socket: " + SystemError());
  int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // getsockname reads the address back, so that port 0 is reported as the port the system really
  // chose.
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || ::listen(listener, 1) < 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) < 0) {
    std::string why = SystemError();
    ::close(listener);
    throw ConnectionError("cannot wait for gdb on 127.0.0.1:" + where + ": " + why);
  }
  std::cerr << "dosrun: waiting for gdb on 127.0.0.1:" << ntohs(address.sin_port) << std::endl;
  int client = -1;
  do {
    client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  } while (client < 0 && errno == EINTR);
  // The reason is taken before close can change errno. The listener is done after one client, so
  // no second one can connect.
  std::string why = SystemError();
  ::close(listener);
  if (client < 0) throw ConnectionError("no connection from gdb: " + why);
  ::setsockopt(client, IPPROTO_TCP, 1 /* TCP_NODELAY */, &on, sizeof on);
  return {client, client};
}

}  // namespace

Connection OpenConnection(const std::string& where, const std::string& console) {
  if (where != "-") {
    // The console moves only after a client has connected; until then a console file is neither
    // created nor truncated.
    Connection connection = Listen(where);
    if (!console.empty()) MoveConsole(console);
    return connection;
  }
  // The copies must be made before MoveConsole replaces 0 and 1. The minimum of 3 keeps them off
  // the standard descriptors, which would otherwise be overwritten if one was closed.
  Connection connection{::fcntl(0, F_DUPFD_CLOEXEC, 3), ::fcntl(1, F_DUPFD_CLOEXEC, 3)};
  if (connection.in < 0 || connection.out < 0) throw ConnectionError("cannot keep the protocol's descriptors: " + SystemError());
  MoveConsole(console);
  return connection;
}

}  // namespace dosrun::gdb
