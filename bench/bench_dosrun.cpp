// Speed and memory of the DOS runner beside DOSBox (dynamic core,
// cycles=max), start to exit, on compiled Q7 programs that store, call and
// write to the console; and the emulated instructions per second of the
// runner's core beside its Unicorn reference engine, and what the guard
// against stack overflows costs on code that calls and keeps frames. One ROW
// line per figure.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

namespace fs = std::filesystem;

namespace {

struct Program {
  const char* name;
  const char* source;
};

const Program kCpuLoop{"cpuloop", R"(MODULE cpuloop
USE std;
VAR s;
SUB main
  CYCLE 1000 DO CYCLE 10000 DO @s := s + 1; LOOP LOOP
  putn s; newline;
RET
END
)"};

const Program kHello{"hello", R"(MODULE hello
USE std;
SUB main
  puts 'Hello, world!'; newline;
RET
END
)"};

const Program kOutput{"output", R"(MODULE output
USE std;
VAR i;
SUB line
  IF i mod 15 = 0 THEN puts 'FizzBuzz';
  ELSIF i mod 3 = 0 THEN puts 'Fizz';
  ELSIF i mod 5 = 0 THEN puts 'Buzz';
  ELSE putn i;
  FI
  newline;
RET
SUB hundred
  FOR i IN 1..100 DO line; NEXT
RET
SUB main
  CYCLE 200 DO hundred; LOOP
RET
END
)"};

// Calls 50 deep, 20,000 times: return addresses stored through BP and
// parameters pushed, each a write the stack guard looks at.
const Program kCalls{"calls", R"(MODULE calls
USE std;
VAR s;
SUB down VAR n*; IF n > 0 THEN @s := s + 1; down(n - 1) FI RET
SUB main
  CYCLE 20000 DO down 50; LOOP
  putn s; newline;
RET
END
)"};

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

struct ProcessRun {
  double seconds = 0;
  long peakKiB = 0;
  int status = -1;
};

// Runs a command with stdout to a file and stdin empty; wall time and peak RSS.
ProcessRun RunProcess(const std::vector<std::string>& argv, const fs::path& folder,
                      const fs::path& out, bool dosboxEnvironment = false) {
  std::fflush(stdout);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) Fail("cannot fork");
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "r", stdin) || !freopen(out.c_str(), "w", stdout) ||
        !freopen("/dev/null", "w", stderr)) {
      _exit(127);
    }
    if (dosboxEnvironment) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("HOME", folder.c_str(), 1);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  ProcessRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKiB = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ProcessRun Median(int runs, const std::function<ProcessRun()>& once) {
  std::vector<ProcessRun> all;
  for (int i = 0; i < runs; ++i) all.push_back(once());
  std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.seconds < b.seconds; });
  return all[all.size() / 2];
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// One DOSBox session that runs the program and exits.
ProcessRun RunDosBox(const fs::path& folder, const Program& program) {
  fs::path conf = folder / "dosbox.conf";
  std::ofstream(conf) << "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncore=dynamic\n"
                         "cycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                         "[midi]\nmpu401=none\nmididevice=none\n[autoexec]\nmount c \""
                      << folder.string() << "\"\nc:\n"
                      << Upper(program.name) << ".COM > " << Upper(program.name) << ".OUT\nexit\n";
  return RunProcess({"dosbox", "-conf", conf.string(), "-exit"}, folder, folder / "dosbox.log", true);
}

}  // namespace

int main() {
  std::error_code ec;
  fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
  fs::path work = fs::temp_directory_path() / ("bench_dosrun." + std::to_string(getpid()));
  fs::create_directories(work);
  std::ofstream(work / "q7x86.cfg") << "library\n" << (bin.parent_path() / "lib").string() << "\n";
  for (const Program* p : {&kCpuLoop, &kHello, &kOutput, &kCalls}) {
    std::ofstream(work / (std::string(p->name) + ".q7")) << p->source;
    if (RunProcess({(bin / "run").string(), p->name}, work, work / "compile.log").status != 0) {
      Fail(std::string("cannot compile ") + p->name + " (see " + (work / "compile.log").string() + ")");
    }
  }
  const bool haveDosBox = std::system("command -v dosbox > /dev/null 2>&1") == 0;

  struct Timed {
    const Program* program;
    const char* figure;
    double goal;  // at least this many times faster than DOSBox; 0: no goal
    int runs;
  };
  long peakKiB = 0;
  for (const Timed& t : {Timed{&kCpuLoop, "CPU-bound loop of stores, start to exit (ms)", 4, 5},
                         Timed{&kHello, "hello, start to exit (ms)", 250, 21},
                         Timed{&kOutput, "calls and console output, start to exit (ms)", 0, 5}}) {
    std::string com = std::string(t.program->name) + ".COM";
    ProcessRun ours = Median(t.runs, [&] {
      return RunProcess({(bin / "dosrun").string(), "--limit", "0", com}, work, work / "ours.out");
    });
    if (ours.status != 0) Fail(std::string("dosrun failed on ") + t.program->name);
    if (t.program == &kOutput && fs::file_size(work / "ours.out", ec) < 100000) {
      Fail("the output program wrote too little");
    }
    peakKiB = std::max(peakKiB, ours.peakKiB);
    std::string peer = "-", ratio = "-", met = "-";
    if (haveDosBox) {
      fs::path dosboxOut = work / (Upper(t.program->name) + ".OUT");
      fs::remove(dosboxOut, ec);
      ProcessRun dosbox = Median(3, [&] { return RunDosBox(work, *t.program); });
      // A DOSBox that did not run the program would make any ratio meaningless.
      if (fs::file_size(dosboxOut, ec) != fs::file_size(work / "ours.out", ec)) {
        Fail(std::string("DOSBox did not write what dosrun wrote for ") + t.program->name);
      }
      double times = dosbox.seconds / ours.seconds;
      peer = bench::Format("%.1f", dosbox.seconds * 1e3);
      ratio = bench::Format("%.1fx", times);
      if (t.goal > 0) met = times >= t.goal ? "yes" : "no";
    }
    bench::PrintRow(t.figure, bench::Format("%.2f", ours.seconds * 1e3), "DOSBox", peer, ratio,
        t.goal > 0 ? bench::Format(">= %.0fx faster", t.goal) : "-", met);
  }
  bench::PrintRow("peak memory of dosrun (MiB)", bench::Format("%.1f", peakKiB / 1024.0), "-", "-", "-", "< 64",
      peakKiB < 64 * 1024 ? "yes" : "no");

  // Emulated instructions per second, in-process, own core and Unicorn.
  auto load = [&](const Program& program) {
    std::ifstream image(work / (std::string(program.name) + ".COM"), std::ios::binary);
    dosrun::RunOptions options;
    options.image.assign(std::istreambuf_iterator<char>(image), std::istreambuf_iterator<char>());
    options.instructionLimit = UINT64_MAX;
    return options;
  };
  dosrun::RunOptions options = load(kCpuLoop);
  SilentConsole console;
  auto rate = [&](dosrun::EngineKind engine, int runs) {
    options.engine = engine;
    uint64_t instructions = 0;
    double seconds = bench::MedianSeconds(runs, [&] {
      dosrun::RunResult result = dosrun::RunProgram(options, console);
      if (result.reason != dosrun::StopReason::Exited) Fail("the loop faulted: " + result.FaultMessage());
      instructions = result.instructions;
    });
    return instructions / seconds / 1e6;
  };
  double own = rate(dosrun::EngineKind::Own, 5);
  double unicorn = rate(dosrun::EngineKind::Unicorn, 1);
  bench::PrintRow("emulated instructions per second, CPU-bound loop (millions)", bench::Format("%.0f", own),
      "dosrun --engine unicorn", bench::Format("%.0f", unicorn), bench::Format("%.1fx", own / unicorn), "-", "-");
  // The same core with the stack guard and without it.
  options = load(kCalls);
  double guarded = rate(dosrun::EngineKind::Own, 5);
  options.stackGuard = false;
  double unguarded = rate(dosrun::EngineKind::Own, 5);
  bench::PrintRow("emulated instructions per second, calls 50 deep, stack guard on (millions)",
      bench::Format("%.0f", guarded), "stack guard off", bench::Format("%.0f", unguarded),
      bench::Format("%.2fx", guarded / unguarded), ">= 0.95x", guarded / unguarded >= 0.95 ? "yes" : "no");
  fs::remove_all(work, ec);
  return 0;
}
