// Compile speed and memory: a generated module of many subroutines with
// loops, conditionals and expressions, compiled again and again in one
// process, each time in a fresh compilation context.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_timing.h"
#include "diagnostics/report.h"
#include "parser/context.h"
#include "parser/compile_source.h"

namespace {

std::string GenerateSource(int subroutines) {
  std::ostringstream s;
  s << "MODULE bench\n";
  s << "INLINE + [5] (0x5B, 0x03, 0xC3)\nINLINE < [6] (0x5B, 0x3B, 0xD8, 0x0F, 0x9C, 0xC0)\n";
  s << "VAR total, count;\n";
  for (int i = 0; i < subroutines; ++i) {
    s << "SUB f" << i << " VAR a*, b*, c <" << i << ">;\n";
    s << "  WHILE a < b DO a + 1; WEND\n";
    s << "  IF a < c THEN total + a; ELSE total + b; FI\n";
    s << "  CYCLE 3 DO count + 1; LOOP\n";
    s << "  FOR count IN 1..4, 9 DO total + count; NEXT\n";
    s << "  'text of subroutine " << i << "';\n";
    s << "RET\n";
  }
  s << "SUB main\n";
  for (int i = 0; i < subroutines; ++i) s << "  f" << i << " 1, 2;\n";
  s << "RET\nEND\n";
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  const int subroutines = argc > 1 ? std::stoi(argv[1]) : 300;
  const std::string source = GenerateSource(subroutines);
  const auto folder = std::filesystem::temp_directory_path() / "q7-bench-compile";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "bench.q7").string();
  std::ofstream(path, std::ios::binary) << source;

  std::size_t codeBytes = 0, heapInUse = 0;
  std::ostringstream warnings;
  double seconds = bench::MedianSeconds(15, [&] {
    q7::Context ctx(warnings);
    q7::StartUp(ctx);
    try {
      q7::CompileSourceFile(ctx, path);
    } catch (const q7::CompileError& e) {
      std::fprintf(stderr, "bench source does not compile: %s", e.Report().c_str());
      std::exit(1);
    }
    codeBytes = ctx.Code->Image().size();
    heapInUse = ctx.Heap.InUse();
  });
  std::filesystem::remove_all(folder);

  std::printf("compile: %d subroutines, %zu source bytes, %zu code bytes\n", subroutines, source.size(), codeBytes);
  std::printf("compile: median %.3f ms, %.1f MB/s of source\n", seconds * 1e3, source.size() / seconds / 1e6);
  std::printf("compile: heap in use at the end %zu bytes of %d\n", heapInUse, q7::HeapMeter::kHeapSize);
  return 0;
}
