#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "driver/compilation.h"
#include "parser/context.h"
#include "driver/read_config.h"
#include "driver/usage.h"
#include "platform/console.h"

// The only place that prints an error, waits for a key and ends the program.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  q7::Context ctx(std::cout);
  try {
    q7::StartUp(ctx);
    q7::ReadConfig(ctx, "q7x86.cfg");
    if (args.empty()) {
      q7::ShowUsage(std::cout);
    } else {
      q7::Compilation compilation(ctx, q7::ScreenClear::IfTerminal);
      compilation.Run(args);
      compilation.Done();
    }
  } catch (const q7::ConfigError& e) {
    std::cout << e.Report() << std::flush;
    return 1;
  } catch (const q7::CompileError& e) {
    std::cout << e.Report() << std::flush;
    q7::platform::WaitForKeyIfTerminal();
    return 1;
  } catch (const std::exception& e) {
    std::cout << q7::FormatReport(q7::kErrorMarker, std::string("(system error) ") + e.what(), std::nullopt)
              << std::flush;
    return 1;
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
