// libFuzzer target: every input is compiled as a Q7 source in a fresh
// compilation context, through the front door, and its target written as
// the drivers write it. A user error may
// end a run only as CompileError with a well-formed report and every file
// as it was; any other exception, a sanitizer report, a hang or a
// malformed result is a defect and stops the fuzzer with the input.
//
// Built three times: q7_compile_fuzzer takes the input as a whole source;
// q7_statement_fuzzer wraps it in a module with a main subroutine, so that
// mutations reach statements and expressions at once; q7_library_fuzzer
// takes it as a library file that a fixed module uses.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "diagnostics/report.h"
#include "driver/memory_report.h"
#include "driver/target_file.h"
#include "driver/target_naming.h"
#include "libraries/library_loader.h"
#include "parser/context.h"
#include "platform/host_files.h"

namespace {

namespace fs = std::filesystem;

// Three forms of input, one per target.
enum class InputForm { WholeSource, Statements, LibraryFile };

#if defined(Q7_FUZZ_STATEMENTS)
constexpr InputForm kInputForm = InputForm::Statements;
#elif defined(Q7_FUZZ_LIBRARY_FILE)
constexpr InputForm kInputForm = InputForm::LibraryFile;
#else
constexpr InputForm kInputForm = InputForm::WholeSource;
#endif

// Statements go into main, after operators, a variable and a subroutine with
// parameters to work with.
constexpr const char* kStatementPrefix =
    "MODULE fuzz\n"
    "INLINE + [5] (0x5B, 0x03, 0xC3)\n"
    "INLINE - [5] (0x5B, 0x2B, 0xD8, 0x8B, 0xC3)\n"
    "INLINE = [6] (0x5B, 0x3B, 0xC3, 0xB8, 0x00, 0x00, 0x75, 0x01, 0x40)\n"
    "INLINE < [6] (0x5B, 0x3B, 0xD8, 0xB8, 0x00, 0x00, 0x7D, 0x01, 0x40)\n"
    "INLINE := [9] (0x5B, 0x89, 0x07, 0x58)\n"
    "INLINE putc (0x8A, 0xD0, 0xB4, 0x02, 0xCD, 0x21, 0x58)\n"
    "VAR n, m[1] <1>;\n"
    "SUB f VAR a*, b <2>, c[1]; a b + RET\n"
    "SUB main VAR p, q <5>;\n";
constexpr const char* kStatementSuffix = "\nRET\nEND\n";

// A library file is loaded by a module that calls its routines a, b and c,
// expanded in place and as copies.
constexpr const char* kLibraryFileName = "FUZZBAD.LIB";
constexpr const char* kLibraryUser =
    "MODULE fuzz\n"
    "USE fuzzbad;\n"
    "SUB main 1 2 a b c {$S 0} a b c {$S 255} a b c RET\n"
    "END\n";

// Neighbours that a fuzzed source can reach with use: a library file, a
// library source and a module source.
constexpr const char* kLibrarySource =
    "LIBRARY fuzzlib\n"
    "VAR counter;\n"
    "SUB inc* INLINE (0x40) RET\n"
    "SUB add* [5] VAR a*, b*; a b INLINE (0x5B, 0x03, 0xC3) RET\n"
    "SUB greet* 'hello'; RET\n"
    "SUB pad* INLINE (0x90,0x90,0x90,0x90,0x90,0x90,0x90,0x90,0x90,0x90,0x90,0x90) RET\n"
    "SUB twice* VAR x*; x inc inc pad RET\n"
    "END\n";
constexpr const char* kUsedLibrarySource =
    "LIBRARY fuzzsrc\n"
    "VAR total <7>;\n"
    "INLINE neg (0xF7, 0xD8)\n"
    "SUB sum* [4] VAR p*, q <3>; p q neg RET\n"
    "END\n";
constexpr const char* kUsedModuleSource =
    "MODULE fuzzmod\n"
    "SUB helper 'x' RET\n"
    "SUB main helper RET\n"
    "END\n";

// Q7_FUZZ_VERBOSE=1 shows what each compile printed, to look at one input.
bool Verbose() {
  static const bool verbose = std::getenv("Q7_FUZZ_VERBOSE") != nullptr;
  return verbose;
}

[[noreturn]] void Defect(const std::string& what) {
  std::fprintf(stderr, "\n==q7 fuzz defect== %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Plain system calls: a stream costs more than the compile of a small input.
void WriteFile(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  if (fd < 0 || ::close(fd) != 0 || !written) Defect("cannot write " + path.string());
}

// In memory when the host has such a folder: every run writes and reads a
// few small files, which must cost no disk work. Q7_FUZZ_SCRATCH names
// another (the campaign's, which it removes however its workers end).
fs::path ScratchParent() {
  if (const char* chosen = std::getenv("Q7_FUZZ_SCRATCH")) return chosen;
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

// The folder of this process: the source under test and its neighbours.
// Use statements find them through the module and library paths, so the
// fuzzer's own working directory (its corpus) stays untouched.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (ScratchParent() / "q7fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Defect("cannot create a scratch folder");
    path_ = pattern;
    WriteFile(path_ / "fuzzsrc.q7", kUsedLibrarySource);
    WriteFile(path_ / "fuzzmod.q7", kUsedModuleSource);
    WriteFile(path_ / "FUZZLIB.LIB", CompileNeighbour("fuzzlib.src", kLibrarySource));
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }

  const fs::path& path() const { return path_; }
  std::string Source() const { return (path_ / "fuzz.q7").string(); }

 private:
  std::string CompileNeighbour(const std::string& name, const std::string& text) const {
    WriteFile(path_ / name, text);
    q7::compiler::Request request;
    request.Source = (path_ / name).string();
    request.Search.ConfigFile.reset();
    const q7::compiler::Result result = q7::compiler::Compile(request);
    if (!result.Ok)
      Defect("the neighbour " + name + " does not compile:" +
             q7::compiler::ReportText(result.Diagnostics.back(), request.Diagnostics));
    const std::vector<uint8_t>& image = result.Image;
    fs::remove(path_ / name);
    return std::string(image.begin(), image.end());
  }

  fs::path path_;
};

const ScratchFolder& Scratch() {
  static const ScratchFolder folder;
  return folder;
}

// "\n" marker then either " (file) message in line L column C.\n" or the
// message and "\n": one line, whatever the input held.
void CheckReport(const std::string& report, const std::string& marker) {
  const std::string head = "\n" + marker;
  if (report.compare(0, head.size(), head) != 0) Defect("report without its marker: " + report);
  if (report.back() != '\n' || report.find('\n', head.size()) != report.size() - 1)
    Defect("report of more than one line: " + report);
}

void CheckError(const q7::compiler::Diagnostic& e, const std::string& report) {
  if (e.Origin == q7::compiler::DiagnosticOrigin::System) Defect("escaped exception: " + e.Message);
  if (e.Severity != q7::Severity::Error) Defect("a failed compile that ends in a warning: " + report);
  if (e.Message.empty()) Defect("error without a message");
  if (e.ClassicPosition && (e.ClassicPosition->file.empty() || e.ClassicPosition->line == 0))
    Defect("error without a position: " + report);
  CheckReport(report, q7::kErrorMarker);
}

void CheckWarnings(const std::string& printed) {
  const std::string marker = std::string("\n") + q7::kWarningMarker;
  for (std::size_t at = 0; at < printed.size();) {
    std::size_t next = printed.find(marker, at + 1);
    if (next == std::string::npos) next = printed.size();
    CheckReport(printed.substr(at, next - at), q7::kWarningMarker);
    at = next;
  }
}

bool Contains(const std::vector<uint8_t>& image, const std::string& bytes) {
  return std::search(image.begin(), image.end(), bytes.begin(), bytes.end()) != image.end();
}

bool ContainsIgnoringCase(std::string text, const std::string& lowerWord) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find(lowerWord) != std::string::npos;
}

// A library from its header on, with no module part: name records of a
// module link by address, those of a library by offset, so a source that
// switches to a module (a module statement, a used module source) writes a
// chain that no loader can follow, as its rules say.
bool IsPlainLibrary(const q7::Context& ctx, const std::string& source, const std::vector<uint8_t>& image) {
  static const std::string magic = "lib7q";
  static const std::string moduleStartup = "\xFC\x58\xBD\xF5\xFF";
  return ctx.stmt.Target == q7::TargetKind::Library && image.size() >= 7 &&
         std::equal(magic.begin(), magic.end(), image.begin()) && !ContainsIgnoringCase(source, "module") &&
         !Contains(image, moduleStartup);
}

// A library the compiler wrote must be one its loader reads.
void CheckLibraryLoads(const std::vector<uint8_t>& image) {
  WriteFile(Scratch().path() / "ROUNDTRIP.LIB", std::string(image.begin(), image.end()));
  std::ostringstream out;
  q7::Context ctx(out);
  q7::StartUp(ctx);
  ctx.LibraryPath = Scratch().path().string();
  try {
    q7::LoadLibrary(ctx.Libraries, *ctx.Symbols, ctx.LibraryPath, "ROUNDTRIP");
  } catch (const q7::CompileError& e) {
    Defect("a compiled library does not load:" + e.Report());
  }
}

uint16_t WordAt(const q7::CodeBuffer& code, uint16_t address) {
  return static_cast<uint16_t>(code.ByteAt(address) | code.ByteAt(static_cast<uint16_t>(address + 1)) << 8);
}

// Every call and address word that waited for a subroutine holds it in the
// end. A library leaves its own forward calls alone, so only the code in
// front of the first library header (compiled in place by use) is checked.
void CheckForwardReferences(const q7::Context& ctx, const std::vector<uint8_t>& image) {
  static const std::string magic = "lib7q";
  const std::size_t checkedBytes = static_cast<std::size_t>(
      std::search(image.begin(), image.end(), magic.begin(), magic.end()) - image.begin());
  const uint32_t end = static_cast<uint32_t>(ctx.Code->Base() + checkedBytes);
  const q7::CodeBuffer& code = *ctx.Code;
  for (const auto& head : ctx.Symbols->Buckets) {
    for (const q7::Symbol* s = head.get(); s; s = s->Chain.get()) {
      for (const q7::ForwardRef& ref : s->Forwards) {
        if (ref.CallEnd > end) continue;
        if (WordAt(code, static_cast<uint16_t>(ref.CallEnd - 2)) != static_cast<uint16_t>(s->Address - ref.CallEnd))
          Defect("call of " + s->Ident.str() + " left unpatched");
      }
      for (const q7::AddressRef& ref : s->AddressRefs) {
        if (ref.At + 2u > end) continue;
        if (WordAt(code, ref.At) != s->Address) Defect("address of " + s->Ident.str() + " left unpatched");
      }
    }
  }
}

constexpr const char* kStaleTarget = "stale target of an earlier run";

std::string ReadWhole(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char chunk[65536];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

void CheckTarget(const std::string& target, const std::vector<uint8_t>& image) {
  if (ReadWhole(target) != std::string(image.begin(), image.end())) Defect("the target differs from the image");
}

void CheckUnchanged(const std::string& file) {
  if (ReadWhole(file) != kStaleTarget) Defect("a run changed " + file);
}

// The last line a successful run prints.
void CheckMemoryReport(const std::string& printed) {
  const std::size_t line = printed.rfind("memory in use ");
  if (line == std::string::npos || printed.find('\n', line) != printed.size() - 1)
    Defect("no memory report at the end: " + printed);
}

void CheckSuccess(const q7::Context& ctx, const std::string& source) {
  const q7::CodeBuffer& code = *ctx.Code;
  if (code.Here() < code.Base() || code.Here() > code.Limit()) Defect("code end outside the buffer");
  std::vector<uint8_t> image = code.Image();
  if (image.size() != static_cast<std::size_t>(code.Here() - code.Base())) Defect("image size differs from the code end");
  if (ctx.Sources.Top()) Defect("a source left open");
  if (!ctx.Parser->Entries.empty() || !ctx.Parser->ParenMarks.empty()) Defect("expression entries left over");
  if (!ctx.PendingStrings.empty()) Defect("string literals left unplaced");
  if (code.CallCount() != 0) Defect("calls of routines left without their copy");
  try {
    CheckForwardReferences(ctx, image);
  } catch (const std::out_of_range& e) {
    Defect(std::string("a reference outside the image: ") + e.what());
  }
  if (IsPlainLibrary(ctx, source, image)) CheckLibraryLoads(image);
}

// The records of a result point into it: each use at a symbol, each line
// entry at a file and inside the image.
void CheckRecords(const q7::compiler::Result& result) {
  for (const q7::compiler::Use& use : result.Uses) {
    if (use.Symbol >= result.Symbols.size()) Defect("a use of no symbol");
  }
  for (const q7::compiler::LineEntry& entry : result.Lines.Entries) {
    if (entry.File >= result.Lines.Files.size() || entry.Line == 0) Defect("a line entry of no line");
    if (entry.Offset + entry.Size > result.Image.size()) Defect("a line entry outside the image");
  }
}

std::string SourceOf(const ScratchFolder& scratch, const std::string& input) {
  switch (kInputForm) {
    case InputForm::Statements:
      return kStatementPrefix + input + kStatementSuffix;
    case InputForm::LibraryFile:
      WriteFile(scratch.path() / kLibraryFileName, input);
      return kLibraryUser;
    case InputForm::WholeSource:
      break;
  }
  return input;
}

// The driver's path: the names formed from the source, the target written
// atomically. An earlier target of either kind waits in the folder: a
// failed run must leave both as they were, a successful one replaces only
// the target of its kind.
void CompileInput(const ScratchFolder& scratch, const uint8_t* data, size_t size) {
  const std::string source = SourceOf(scratch, std::string(reinterpret_cast<const char*>(data), size));
  WriteFile(scratch.Source(), source);
  const q7::FileNames names = q7::NameFiles(scratch.Source(), std::nullopt);
  // Only a successful run replaces one; it is put back at the end.
  static bool earlierTargetsWritten = false;
  if (!earlierTargetsWritten) {
    for (q7::TargetKind kind : {q7::TargetKind::Module, q7::TargetKind::Library})
      WriteFile(names.Target(kind), kStaleTarget);
    earlierTargetsWritten = true;
  }

  q7::compiler::Request request;
  request.Source = scratch.Source();
  request.Search.ConfigFile.reset();
  request.Search.ModuleDirs = {scratch.path().string()};
  request.Search.LibraryDirs = {scratch.path().string()};
  // What the compile leaves in its context is checked while it lives.
  request.Inspect = [&source](const q7::Context& ctx, const q7::compiler::Result& result) {
    if (result.Ok) CheckSuccess(ctx, source);
  };
  q7::platform::HostFiles files;
  request.Files = &files;
  const q7::compiler::Result result = q7::compiler::Compile(request);
  // The reports as run prints them, one after the other.
  std::string printed;
  for (const auto& diagnostic : result.Diagnostics) printed += q7::compiler::ReportText(diagnostic, request.Diagnostics);
  if (Verbose()) std::fprintf(stderr, "%scompiled: %zu bytes\n", printed.c_str(), result.Image.size());
  if (!result.Ok) {
    if (result.Diagnostics.empty()) Defect("a failed compile without a diagnostic");
    const auto& error = result.Diagnostics.back();
    CheckWarnings(printed.substr(0, printed.size() - q7::compiler::ReportText(error, request.Diagnostics).size()));
    CheckError(error, q7::compiler::ReportText(error, request.Diagnostics));
    for (q7::TargetKind kind : {q7::TargetKind::Module, q7::TargetKind::Library}) CheckUnchanged(names.Target(kind));
    return;
  }
  CheckWarnings(printed);
  CheckRecords(result);
  try {
    q7::WriteTarget(result.Image, names.Target(result.Kind), q7::InputsOf(result), &files.Listings());
  } catch (const q7::CompileError& e) {
    Defect("the target was not written: " + e.Report());
  }
  CheckTarget(names.Target(result.Kind), result.Image);
  CheckUnchanged(
      names.Target(result.Kind == q7::TargetKind::Module ? q7::TargetKind::Library : q7::TargetKind::Module));
  CheckMemoryReport(printed + q7::MemoryReportLine(result.HeapFreeAtStart, result.HeapFreeAtEnd));
  WriteFile(names.Target(result.Kind), kStaleTarget);
}

// Q7_FUZZ_SLOW_DIR=folder keeps each input whose compile took longer than
// this, for the campaign to check again and save (libFuzzer's own slow-unit
// report counts only whole seconds).
constexpr auto kSlowInput = std::chrono::milliseconds(100);

void KeepIfSlow(std::chrono::steady_clock::duration took, const uint8_t* data, size_t size) {
  static const char* slowDir = std::getenv("Q7_FUZZ_SLOW_DIR");
  if (!slowDir || took <= kSlowInput) return;
  static unsigned kept = 0;
  const fs::path file = fs::path(slowDir) / ("slow-" + std::to_string(::getpid()) + "-" + std::to_string(kept++));
  WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ScratchFolder& scratch = Scratch();  // set up once, outside the time taken
  const auto start = std::chrono::steady_clock::now();
  CompileInput(scratch, data, size);
  KeepIfSlow(std::chrono::steady_clock::now() - start, data, size);
  return 0;
}
