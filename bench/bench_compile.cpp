// Compile speed side by side with its peers, as rows of the shared table:
// a program at the size limit start to finish against `wc -l`, the same
// machine code through NASM, a source of comments against `cat`, peak
// memory, and the time of twice the input against once for each kind of
// growth. Also writes the data of the plot of compile time against source
// size (argument: the data file).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "bench_row.h"
#include "bench_sources.h"
#include "bench_timing.h"
#include "diagnostics/report.h"
#include "nasm_round_trip.h"
#include "compiler/compiler.h"
#include "process_timer.h"

namespace fs = std::filesystem;

namespace {

// The largest ordinary program that still fits the 64 KiB of a .COM file.
constexpr int kLargestProgram = 320;

std::string Yes(bool met) { return met ? "yes" : "no"; }

// One compilation of the file through the front door, in this process, from
// its folder, asking for nothing beyond the image (as run does).
std::size_t CompileInProcess(const fs::path& file) {
  q7::compiler::Request request;
  request.Source = file.filename().string();
  // Without a configuration file, settings found on the machine stay out of the measurement.
  request.Search.ConfigFile.reset();
  request.Want = {.Symbols = false, .Lines = false};
  const q7::compiler::Result result = q7::compiler::Compile(request);
  if (!result.Ok) {
    std::fprintf(stderr, "bench: %s does not compile: %s", file.c_str(),
                 q7::compiler::ReportText(result.Diagnostics.back(), request.Diagnostics).c_str());
    std::exit(1);
  }
  return result.Image.size();
}

// Moves the whole process into the file's folder and leaves it there. The move comes before the
// timed part, and later relative paths resolve against the new folder, which is why main makes its
// own paths absolute first.
double InProcessSeconds(const fs::path& file, int runs) {
  fs::current_path(file.parent_path());
  return bench::MedianSeconds(runs, [&] { CompileInProcess(file); });
}

// A file that cannot be opened gives an empty vector, not an error. Binary mode keeps the bytes as
// they are on disk for the comparison with NASM.
std::vector<uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One kind of growth. The count is the smaller of the two sizes: write is called once with it and
// once with twice it, each time for an emptied folder.
struct Doubling {
  const char* figure;
  int count;
  std::function<void(const fs::path& dir, int count)> write;  // writes dir/prog.q7 and what it uses
};

void WriteSingle(const fs::path& dir, const std::string& source) { bench::WriteText(dir / "prog.q7", source); }

void ReportDoubling(const fs::path& root, const Doubling& d) {
  double seconds[2];
  for (int half = 0; half < 2; ++half) {
    fs::path dir = root / (std::string("doubling-") + std::to_string(half));
    // Every kind reuses the folders doubling-0 and doubling-1, so modules left by the previous
    // kind must go first. The process still stands in doubling-1 from the last kind while
    // doubling-0 is replaced, and has moved to doubling-0 by the time doubling-1 is.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The shift gives count in the first pass and its double in the second, as 8000 and 16000.
    // Writing the files is not timed.
    d.write(dir, d.count << half);
    seconds[half] = InProcessSeconds(dir / "prog.q7", 15);
  }
  double ratio = seconds[1] / seconds[0];
  bench::PrintRow(std::string("doubling: ") + d.figure, bench::Milliseconds(seconds[1]) + " at " +
                      std::to_string(2 * d.count), "itself at half",
                  bench::Milliseconds(seconds[0]) + " at " + std::to_string(d.count), bench::Format("%.2fx", ratio),
                  "<= 2.3x", Yes(ratio <= 2.3));
}

// Makes three rows from one program. The compiler's time and peak memory come from the runs paired
// with wc and are used again for the NASM rows, so the compiler is not measured a second time.
void ReportLargestProgram(const fs::path& dir, const std::string& runCompiler) {
  const std::string source = bench::ProgramOfSubroutines(kLargestProgram);
  bench::WriteText(dir / "big.q7", source);
  const fs::path target = dir / "big.COM";
  // The target must be gone for a run to count as one with a new target, as the row's label says.
  auto removeTarget = [&] { fs::remove(target); };
  auto wc = bench::MedianPair(61, {runCompiler, "big.q7"}, {"wc", "-l", "big.q7"}, dir, removeTarget);
  double ratio = wc.ours.seconds / wc.peer.seconds;
  bench::PrintRow(bench::Format("start to finish, %.0f KB program, new target", source.size() / 1e3),
                  bench::Milliseconds(wc.ours.seconds), "wc -l", bench::Milliseconds(wc.peer.seconds),
                  bench::Format("%.2fx", ratio), "<= 2x", Yes(ratio <= 2.0));

  bench::MedianRun(1, {runCompiler, "big.q7"}, dir);  // the target the runs removed
  const std::vector<uint8_t> image = ReadBytes(target);
  std::string failure;
  if (!bench::WriteRoundTrippedSource(image, dir, "big.asm", failure)) {
    std::fprintf(stderr, "bench: NASM round trip: %s\n", failure.c_str());
    std::exit(1);
  }
  auto nasm = bench::MedianRun(15, {"nasm", "-f", "bin", "-o", "big.bin", "big.asm"}, dir);
  // NASM's output is compared before its row is printed: a speed figure for different machine code
  // would mean nothing, so a mismatch ends the benchmark.
  if (ReadBytes(dir / "big.bin") != image) {
    std::fprintf(stderr, "bench: NASM made other bytes than the compiler\n");
    std::exit(1);
  }
  // Peer over ours, the reverse of the wc ratio, so here larger is better: 300 ms against 5 ms is
  // 60x and meets the goal of 50x.
  double faster = nasm.seconds / wc.ours.seconds;
  bench::PrintRow(bench::Format("same %.0f bytes of machine code, byte for byte", image.size()),
                  bench::Milliseconds(wc.ours.seconds), "nasm (source through ndisasm)",
                  bench::Milliseconds(nasm.seconds), bench::Format("%.0fx faster", faster), ">= 50x faster",
                  Yes(faster >= 50));
  bench::PrintRow("peak memory, same program", std::to_string(wc.ours.peakKiB) + " KiB", "nasm",
                  std::to_string(nasm.peakKiB) + " KiB",
                  bench::Format("%.2fx", static_cast<double>(wc.ours.peakKiB) / nasm.peakKiB), "-", "-");
}

// Nearly all the input is comment text, so the time is mostly that of reading and skipping it. The
// target is not removed between these runs, unlike those of the largest program.
void ReportComments(const fs::path& dir, const std::string& runCompiler) {
  const std::string source = bench::ProgramOfComments(50'000'000);
  bench::WriteText(dir / "comments.q7", source);
  auto cat = bench::MedianPair(15, {runCompiler, "comments.q7"}, {"cat", "comments.q7"}, dir);
  double ratio = cat.ours.seconds / cat.peer.seconds;
  bench::PrintRow(bench::Format("%.0f MB of comments, start to finish", source.size() / 1e6),
                  bench::Milliseconds(cat.ours.seconds), "cat", bench::Milliseconds(cat.peer.seconds),
                  bench::Format("%.2fx", ratio), "<= 3x", Yes(ratio <= 3.0));
  fs::remove(dir / "comments.q7");
}

// Compile time against source size, in process and start to finish.
void WritePlotData(const fs::path& dir, const std::string& runCompiler, const fs::path& data) {
  std::ofstream out(data);
  out << "# source KB\tin process ms\tstart to finish ms\n";
  // Sixteen points, from 20 to 320 subroutines in steps of 20. Each overwrites prog.q7 and is
  // timed both ways on the same source, so the two columns of a line belong together.
  for (int subroutines = 20; subroutines <= kLargestProgram; subroutines += 20) {
    const std::string source = bench::ProgramOfSubroutines(subroutines);
    bench::WriteText(dir / "prog.q7", source);
    double inProcess = InProcessSeconds(dir / "prog.q7", 9);
    auto whole = bench::MedianRun(21, {runCompiler, "prog.q7"}, dir, [&] { fs::remove(dir / "prog.COM"); });
    out << source.size() / 1e3 << "\t" << inProcess * 1e3 << "\t" << whole.seconds * 1e3 << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path self = fs::canonical("/proc/self/exe");
  // The compiler's executable is looked for beside this benchmark's own, wherever it was started
  // from.
  const std::string runCompiler = (self.parent_path() / "run").string();
  // Made absolute now, because the in-process timings change the current folder long before the
  // data file is opened.
  const fs::path plotData = argc > 1 ? fs::absolute(argv[1]) : fs::path();
  // The process id keeps benchmarks that run at the same time out of each other's files.
  const fs::path root = fs::temp_directory_path() / ("q7-bench-" + std::to_string(::getpid()));
  fs::create_directories(root);

  ReportLargestProgram(root, runCompiler);
  ReportComments(root, runCompiler);
  using bench::ModuleShape;
  // The counts are the smaller sizes. The last kind starts one compiler process for each library,
  // 250 and then 500, but that is preparation and stays outside the timing.
  const Doubling doublings[] = {
      {"VARs", 8000, [](const fs::path& d, int n) { WriteSingle(d, bench::ProgramOfVariables(n)); }},
      {"names of 250 characters", 2000, [](const fs::path& d, int n) { WriteSingle(d, bench::ProgramOfLongNames(n)); }},
      {"constants", 4000, [](const fs::path& d, int n) { WriteSingle(d, bench::ProgramOfConstants(n)); }},
      {"forward calls", 2000, [](const fs::path& d, int n) { WriteSingle(d, bench::ProgramOfForwardCalls(n)); }},
      {"used modules side by side", 1000,
       [](const fs::path& d, int n) { bench::WriteProgramOfModules(d, ModuleShape::SideBySide, n); }},
      {"used modules in a chain", 1000,
       [](const fs::path& d, int n) { bench::WriteProgramOfModules(d, ModuleShape::Chain, n); }},
      {"used modules named in lower case", 1000,
       [](const fs::path& d, int n) { bench::WriteProgramOfModules(d, ModuleShape::LowerCase, n); }},
      {"used libraries named in lower case", 250,
       [&](const fs::path& d, int n) { bench::WriteProgramOfLibraries(d, n, runCompiler); }},
  };
  for (const Doubling& d : doublings) ReportDoubling(root, d);
  if (!plotData.empty()) WritePlotData(root, runCompiler, plotData);
  // The process still stands in a folder under root, so it steps out before the tree is deleted.
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(root);
  return 0;
}
