// q7ls in process: how long after a change of a 64 KiB program its
// diagnostics are written, and whether its memory stays put over a long
// session of edits. The client is scripted: each change is handed over
// when the server asks for input, and the time runs until the server
// writes the change's diagnostics (no debounce, no pipe).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_row.h"
#include "bench_sources.h"
#include "language_server/json_rpc.h"
#include "language_server/message_framing.h"
#include "language_server/server.h"

namespace {

using Clock = std::chrono::steady_clock;
using q7::language_server::Json;

constexpr std::size_t kProgramBytes = 64 * 1024;
constexpr int kEdits = 2000;
constexpr int kMemorySamples = 50;  // edits between two looks at the resident memory

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The session's messages, one frame per read; the time each change went in.
class ScriptedClient : public q7::language_server::InputChannel {
 public:
  void Add(const Json& message, bool timed) {
    frames_.push_back({q7::language_server::FrameContent(message.dump()), timed});
  }
  q7::language_server::ReadOutcome Read(std::span<char> into, std::optional<std::chrono::milliseconds>) override {
    if (frames_.empty()) return {q7::language_server::ReadOutcome::Closed};
    Pending& next = frames_.front();
    if (next.timed && next.offset == 0) handedOver.push_back(Clock::now());
    const std::size_t count = std::min(into.size(), next.frame.size() - next.offset);
    std::copy_n(next.frame.data() + next.offset, count, into.data());
    next.offset += count;
    if (next.offset == next.frame.size()) frames_.pop_front();
    return {q7::language_server::ReadOutcome::Data, count};
  }
  std::vector<Clock::time_point> handedOver;

 private:
  struct Pending {
    std::string frame;
    bool timed;
    std::size_t offset = 0;
  };
  std::deque<Pending> frames_;
};

// Notes when each publication of diagnostics is written, and the most
// memory resident in the first and in the second half of the session.
class Recorder : public q7::language_server::OutputChannel {
 public:
  bool Write(std::span<const char> bytes) override {
    if (std::string_view(bytes.data(), bytes.size()).find("publishDiagnostics") != std::string_view::npos) {
      published.push_back(Clock::now());
      if (published.size() % kMemorySamples == 0) {
        long& peak = published.size() <= kEdits / 2 ? firstHalfKiB : secondHalfKiB;
        peak = std::max(peak, ResidentKiB());
      }
    }
    return true;
  }
  std::vector<Clock::time_point> published;
  long firstHalfKiB = 0, secondHalfKiB = 0;
};

// The largest program of subroutines within 64 KiB, filled up to it with a comment.
std::string ProgramOf64KiB() {
  int subroutines = 320;
  std::string program = bench::ProgramOfSubroutines(subroutines);
  while (program.size() > kProgramBytes) program = bench::ProgramOfSubroutines(--subroutines);
  const std::size_t header = program.find('\n') + 1;
  if (program.size() + 4 < kProgramBytes) {
    program.insert(header, "{" + std::string(kProgramBytes - program.size() - 3, '.') + "}\n");
  }
  return program;
}

Json Change(const std::string& uri, int version, std::size_t line, std::size_t character, const std::string& text) {
  Json range = {{"start", {{"line", line}, {"character", character}}},
                {"end", {{"line", line}, {"character", character + 1}}}};
  return {{"jsonrpc", "2.0"},
          {"method", "textDocument/didChange"},
          {"params",
           {{"textDocument", {{"uri", uri}, {"version", version}}},
            {"contentChanges", {{{"range", range}, {"text", text}}}}}}};
}

}  // namespace

int main() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "q7ls-bench";
  std::filesystem::create_directories(folder);
  const std::string program = ProgramOf64KiB();
  const std::string uri = "file://" + (folder / "bench.q7").string();
  // The edit: the "1" of "a + 1" in a subroutine halfway down, 1 and 2 in turns.
  const std::size_t at = program.find("a + 1", program.size() / 2) + 4;
  const std::size_t line = static_cast<std::size_t>(std::count(program.begin(), program.begin() + at, '\n'));
  const std::size_t character = at - (program.rfind('\n', at) + 1);

  ScriptedClient client;
  client.Add({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"},
              {"params", {{"rootUri", "file://" + folder.string()}, {"capabilities", Json::object()},
                          {"initializationOptions", {{"debounce", 0}}}}}}, false);
  client.Add({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}}, false);
  client.Add({{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
              {"params", {{"textDocument", {{"uri", uri}, {"languageId", "q7"}, {"version", 1}, {"text", program}}}}}},
             false);
  for (int i = 0; i < kEdits; ++i) client.Add(Change(uri, i + 2, line, character, i % 2 ? "1" : "2"), true);
  client.Add({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}}, false);
  client.Add({{"jsonrpc", "2.0"}, {"method", "exit"}}, false);

  Recorder recorder;
  q7::language_server::Server server(client, recorder, "bench", {});
  const int status = server.Run();
  std::filesystem::remove_all(folder);
  // The first publication is the opening's.
  if (status != 0 || recorder.published.size() != kEdits + 1 || client.handedOver.size() != kEdits) {
    std::fprintf(stderr, "bench_language_server: the session did not run as scripted\n");
    return 1;
  }
  std::vector<double> latencies;
  for (int i = 0; i < kEdits; ++i) {
    latencies.push_back(std::chrono::duration<double>(recorder.published[i + 1] - client.handedOver[i]).count());
  }
  std::sort(latencies.begin(), latencies.end());
  const double median = latencies[latencies.size() / 2];
  bench::PrintRow(bench::Format("q7ls: diagnostics after a change, %.0f KiB program", program.size() / 1024.0),
                  bench::Milliseconds(median), "-", "-", "-", "< 50 ms", median < 0.050 ? "yes" : "no");
  // A session's memory is bounded when the second half of its edits
  // needs no more than the first (within the allocator's sway).
  const bool bounded = recorder.secondHalfKiB <= recorder.firstHalfKiB * 105 / 100;
  bench::PrintRow("q7ls: peak resident memory, edits 1-" + std::to_string(kEdits / 2) + " and to " +
                      std::to_string(kEdits),
                  std::to_string(recorder.firstHalfKiB) + " and " + std::to_string(recorder.secondHalfKiB) + " KiB",
                  "-", "-", "-", "second half within 5%", bounded ? "yes" : "no");
  return 0;
}
