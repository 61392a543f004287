// Speed and memory of the DOS runner beside its peers: DOSBox (dynamic core,
// cycles=max), QEMU's TCG (booting a sector that runs the program without
// DOS) and the runner's Unicorn engine. Each program of five kinds runs with
// R and with 4R repetitions: the whole run is the time of 4R, start to exit,
// and the steady figure the time of 4R less the time of R, which leaves out
// start-up. Instructions are counted exactly by the runner's core. Every
// peer's output must equal the runner's byte for byte. Also what the guard
// against stack overflows costs on code that calls and keeps frames. One
// ROW line a figure.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_row.h"
#include "bench_timing.h"
#include "dosrun/console.h"
#include "dosrun/run_program.h"
#include "dosrun_peers.h"
#include "dosrun_programs.h"

namespace fs = std::filesystem;
using bench::ProcessRun;

namespace {

class SilentConsole : public dosrun::Console {
 public:
  std::optional<uint8_t> ReadByte() override { return std::nullopt; }
  std::optional<uint8_t> PeekByte() override { return std::nullopt; }
  bool InputReady() override { return false; }
  size_t ReadBlock(std::span<uint8_t>) override { return 0; }
  void Write(dosrun::Stream, std::span<const uint8_t>) override {}
  bool InputIsTerminal() const override { return false; }
  bool OutputIsTerminal(dosrun::Stream) const override { return false; }
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "bench_dosrun: %s\n", message.c_str());
  std::exit(1);
}

bool Have(const char* command) {
  return std::system((std::string("command -v ") + command + " > /dev/null 2>&1").c_str()) == 0;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct Bench {
  fs::path bin;
  fs::path work;
  fs::path bootSector;  // empty without NASM or QEMU
  bool dosbox = false;
  mutable long peakKiB = 0;  // of the own engine's runs

  void Compile(const std::string& name, const std::string& source) const {
    std::ofstream(work / (name + ".q7")) << source;
    if (bench::RunProcess({(bin / "run").string(), name}, work, work / "compile.log").status != 0) {
      Fail("cannot compile " + name + " (see " + (work / "compile.log").string() + ")");
    }
  }
  void WriteImage(const std::string& name, const std::vector<uint8_t>& image) const {
    std::ofstream(work / (name + ".COM"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }

  // dosrun NAME.COM; its output in NAME.ours.
  ProcessRun Ours(const std::string& name, int runs, const char* engine = "own") const {
    ProcessRun run = bench::MedianRun(runs, [&] {
      return bench::RunProcess({(bin / "dosrun").string(), "--limit", "0", "--engine", engine, name + ".COM"},
                               work, work / (name + ".ours"));
    });
    if (run.status != 0) Fail(std::string("dosrun --engine ") + engine + " failed on " + name);
    if (std::string(engine) == "own") peakKiB = std::max(peakKiB, run.peakKiB);
    return run;
  }
  dosrun::RunOptions InProcess(const std::string& name) const {
    std::ifstream image(work / (name + ".COM"), std::ios::binary);
    dosrun::RunOptions options;
    options.image.assign(std::istreambuf_iterator<char>(image), std::istreambuf_iterator<char>());
    options.instructionLimit = UINT64_MAX;
    options.timeLimitSeconds = 0;
    return options;
  }
  uint64_t Instructions(const std::string& name) const { return RunInProcess(InProcess(name)).instructions; }
  static dosrun::RunResult RunInProcess(const dosrun::RunOptions& options) {
    SilentConsole console;
    dosrun::RunResult result = dosrun::RunProgram(options, console);
    if (result.reason != dosrun::StopReason::Exited) Fail("a program faulted: " + result.FaultMessage());
    return result;
  }
  // Millions of emulated instructions a second, in-process, median of 5.
  static double Rate(const dosrun::RunOptions& options) {
    uint64_t instructions = 0;
    double seconds = bench::MedianSeconds(5, [&] { instructions = RunInProcess(options).instructions; });
    return instructions / seconds / 1e6;
  }
  void SameOutput(const std::string& name, const fs::path& theirs, const char* peer) const {
    if (bench::ReadFile(theirs) != bench::ReadFile(work / (name + ".ours"))) {
      Fail(std::string(peer) + " did not write what dosrun wrote for " + name + " (" + theirs.string() + ")");
    }
  }
  ProcessRun DosBox(const std::string& name) const {
    fs::path out = work / (Upper(name) + ".OUT");
    std::error_code ec;
    fs::remove(out, ec);
    ProcessRun run = bench::MedianRun(3, [&] { return bench::RunDosBox(work, Upper(name)); });
    SameOutput(name, out, "DOSBox");
    return run;
  }
  ProcessRun Qemu(const std::string& name) const {
    fs::path out = work / (name + ".qemu");
    ProcessRun run = bench::MedianRun(3, [&] {
      return bench::RunQemu(work, bootSector, work / (name + ".COM"), out);
    });
    if (run.status != 0) Fail("QEMU did not run " + name + " to its end");
    SameOutput(name, out, "QEMU");
    return run;
  }
};

std::string Ms(double seconds) { return bench::Format("%.1f", seconds * 1e3); }

// One program's rows: whole run and steady time beside each peer, and the
// steady rate of emulated instructions beside the Unicorn engine.
void RepeatedRows(const Bench& b, const bench::RepeatedProgram& p) {
  const std::string once = std::string(p.name) + "1", four = std::string(p.name) + "4";
  b.Compile(once, bench::SourceFor(p, once, p.reps));
  b.Compile(four, bench::SourceFor(p, four, 4 * p.reps));
  ProcessRun ours1 = b.Ours(once, 5), ours4 = b.Ours(four, 5);
  const double oursSteady = ours4.seconds - ours1.seconds;
  const std::string ours = Ms(ours4.seconds) + " / " + Ms(oursSteady);
  const std::string label = std::string(p.name) + " (" + p.kind + "), 4R / 4R-R, ms";

  struct Peer {
    const char* name;
    double goal;  // steady, at least this many times faster; 0: none
    bool present;
    std::function<ProcessRun(const std::string&)> run;
  };
  const Peer peers[] = {
      {"DOSBox", 2, b.dosbox, [&](const std::string& n) { return b.DosBox(n); }},
      {"QEMU TCG, no DOS", 1.5, !b.bootSector.empty(), [&](const std::string& n) { return b.Qemu(n); }},
      {"dosrun --engine unicorn", 0, true, [&](const std::string& n) {
         ProcessRun run = b.Ours(n, 1, "unicorn");
         return run;
       }},
  };
  double unicornSteady = 0;
  for (const Peer& peer : peers) {
    std::string value = "-", ratio = "-", met = "-";
    if (peer.present) {
      ProcessRun one = peer.run(once), quad = peer.run(four);
      const double steady = quad.seconds - one.seconds;
      if (peer.goal == 0) unicornSteady = steady;
      value = Ms(quad.seconds) + " / " + Ms(steady);
      const double times = steady / oursSteady;
      ratio = bench::Format("%.1fx", quad.seconds / ours4.seconds) + " / " + bench::Format("%.2fx", times);
      if (peer.goal > 0) met = times >= peer.goal ? "yes" : "no";
    }
    bench::PrintRow(label, ours, peer.name, value, ratio,
                    peer.goal > 0 ? bench::Format(">= %.1fx steady", peer.goal) : "-", met);
  }
  const uint64_t counted = b.Instructions(four) - b.Instructions(once);
  bench::PrintRow(std::string(p.name) + ": emulated instructions a second, steady (millions)",
                  bench::Format("%.0f", counted / oursSteady / 1e6), "dosrun --engine unicorn",
                  bench::Format("%.0f", counted / unicornSteady / 1e6),
                  bench::Format("%.1fx", unicornSteady / oursSteady), "-", "-");
}

}  // namespace

int main() {
  Bench b;
  std::error_code ec;
  b.bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
  b.work = fs::temp_directory_path() / ("bench_dosrun." + std::to_string(getpid()));
  fs::create_directories(b.work);
  std::ofstream(b.work / "q7x86.cfg") << "library\n" << (b.bin.parent_path() / "lib").string() << "\n";
  b.dosbox = Have("dosbox");
  if (Have("nasm") && Have("qemu-system-i386")) {
    b.bootSector = b.work / "qemu_boot.bin";
    if (bench::RunProcess({"nasm", "-f", "bin", "-o", b.bootSector.string(), BENCH_SOURCE_DIR "/qemu_boot.asm"},
                          b.work, b.work / "nasm.log")
            .status != 0) {
      Fail("cannot assemble qemu_boot.asm");
    }
  }

  for (const bench::RepeatedProgram& p : bench::RepeatedPrograms()) RepeatedRows(b, p);

  // Start to exit: a loop of stores, and hello, whose time is start-up.
  b.Compile("cpuloop", R"(MODULE cpuloop
USE std;
VAR s;
SUB main
  CYCLE 1000 DO CYCLE 10000 DO @s := s + 1; LOOP LOOP
  putn s; newline;
RET
END
)");
  b.Compile("hello", R"(MODULE hello
USE std;
SUB main
  puts 'Hello, world!'; newline;
RET
END
)");
  struct Timed {
    const char* name;
    const char* figure;
    double goal;
    int runs;
  };
  for (const Timed& t : {Timed{"cpuloop", "CPU-bound loop of stores, start to exit (ms)", 4, 5},
                         Timed{"hello", "hello, start to exit (ms)", 250, 21}}) {
    ProcessRun ours = b.Ours(t.name, t.runs);
    std::string value = "-", ratio = "-", met = "-";
    if (b.dosbox) {
      ProcessRun dosbox = b.DosBox(t.name);
      value = Ms(dosbox.seconds);
      ratio = bench::Format("%.1fx", dosbox.seconds / ours.seconds);
      met = dosbox.seconds / ours.seconds >= t.goal ? "yes" : "no";
    }
    bench::PrintRow(t.figure, bench::Format("%.2f", ours.seconds * 1e3), "DOSBox", value, ratio,
                    bench::Format(">= %.0fx faster", t.goal), b.dosbox ? met : "-");
  }

  // A loop that patches its next instruction beside the same loop storing
  // into data: time per instruction, and the patching loop beside DOSBox.
  b.WriteImage("patch", bench::PatchingLoop(true));
  b.WriteImage("datum", bench::PatchingLoop(false));
  ProcessRun patch = b.Ours("patch", 5), datum = b.Ours("datum", 5);
  const double perPatch = patch.seconds / static_cast<double>(b.Instructions("patch"));
  const double perDatum = datum.seconds / static_cast<double>(b.Instructions("datum"));
  bench::PrintRow("loop patching its next instruction, ns per instruction", bench::Format("%.2f", perPatch * 1e9),
                  "the same loop storing into data", bench::Format("%.2f", perDatum * 1e9),
                  bench::Format("%.1fx slower", perPatch / perDatum), "<= 4x slower",
                  perPatch / perDatum <= 4 ? "yes" : "no");
  if (b.dosbox) {
    ProcessRun dosbox = b.DosBox("patch");
    bench::PrintRow("loop patching its next instruction, start to exit (ms)", Ms(patch.seconds), "DOSBox",
                    Ms(dosbox.seconds), bench::Format("%.1fx", dosbox.seconds / patch.seconds), "-", "-");
  }
  // The same core with the stack guard and without it: calls 50 deep,
  // 20,000 times, return addresses stored through BP and parameters pushed,
  // each a write the guard looks at.
  b.Compile("deep", R"(MODULE deep
USE std;
VAR s;
SUB down VAR n*; IF n > 0 THEN @s := s + 1; down(n - 1) FI RET
SUB main
  CYCLE 20000 DO down 50; LOOP
  putn s; newline;
RET
END
)");
  dosrun::RunOptions deep = b.InProcess("deep");
  const double guarded = Bench::Rate(deep);
  deep.stackGuard = false;
  const double unguarded = Bench::Rate(deep);
  bench::PrintRow("emulated instructions per second, calls 50 deep, stack guard on (millions)",
                  bench::Format("%.0f", guarded), "stack guard off", bench::Format("%.0f", unguarded),
                  bench::Format("%.2fx", guarded / unguarded), ">= 0.95x", guarded / unguarded >= 0.95 ? "yes" : "no");
  bench::PrintRow("peak memory of dosrun (MiB)", bench::Format("%.1f", b.peakKiB / 1024.0), "-", "-", "-", "< 16",
                  b.peakKiB < 16 * 1024 ? "yes" : "no");
  fs::remove_all(b.work, ec);
  return 0;
}
