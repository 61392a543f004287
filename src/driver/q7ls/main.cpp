// q7ls: the language server. Speaks the protocol over standard input and
// output; everything it knows of a program comes from compiling it.
#include <csignal>
#include <cstring>
#include <iostream>

#include "driver/q7c/search_setup.h"
#include "language_server/input_channel.h"
#include "language_server/server.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << "q7ls " Q7_VERSION "\n";
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << "usage: q7ls [--stdio]\n"
                   "A language server for Q7: the protocol over standard input and output.\n";
      return 0;
    }
    // Clients that start servers by transport name pass --stdio, the only one there is.
    if (std::strcmp(argv[i], "--stdio") != 0) {
      std::cerr << "q7ls: error: unknown option " << argv[i] << " (usage: q7ls [--stdio])\n";
      return 2;
    }
  }
  // A client that is gone shows as a failed write, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
  q7::language_server::DescriptorInput input(0);
  q7::language_server::DescriptorOutput output(1);
  // The installed standard library is searched last, as q7c searches it.
  q7::language_server::Server server(input, output, Q7_VERSION, q7c::InstalledLibraryDirs());
  return server.Run();
}
