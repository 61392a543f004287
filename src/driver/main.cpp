#include <iostream>

#include "diagnostics/report.h"
#include "driver/context.h"
#include "statements/compile_source.h"

int main(int argc, char** argv) {
  q7::Context ctx(std::cout);
  try {
    q7::StartUp(ctx);
    if (argc < 2) {
      std::cout << " Q7 Compiler by Mervalo (v.5.2.2.b)\n USAGE: run <source[.q7]> [target[.com|.lib]] \n\n";
      return 0;
    }
    q7::CompileSourceFile(ctx, argv[1]);
  } catch (const q7::CompileError& e) {
    std::cout << e.Report();
    return 1;
  }
  return 0;
}
