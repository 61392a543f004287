// The gdb stub at the level of its packets, as gdb sends them, over a
// socket pair: the run on a thread of its own, the test as the client.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

#include "dosrun/gdb_packets.h"
#include "dosrun/gdb_stub.h"
#include "fixture_run.h"
#include "string_console.h"

namespace dosrun {
namespace {

// The client's end: raw bytes out, replies in, acknowledgements checked.
class Client {
 public:
  explicit Client(int fd) : fd_(fd) {}
  ~Client() { HangUp(); }
  void HangUp() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void Raw(const std::string& bytes) { ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void Send(const std::string& payload) {
    uint8_t sum = 0;
    for (char c : payload) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    char tail[4];
    std::snprintf(tail, sizeof tail, "#%02x", sum);
    Raw("$" + payload + tail);
  }
  char Byte() {
    char c = 0;
    if (::read(fd_, &c, 1) != 1) return 0;
    return c;
  }
  // The next reply's payload, after its acknowledgement of what we sent.
  std::string Reply() {
    char c = Byte();
    while (c == '+') c = Byte();
    std::string payload;
    if (c != '$') return std::string("<") + c + ">";
    for (c = Byte(); c != '#' && c != 0; c = Byte()) payload.push_back(c);
    Byte(), Byte();
    Raw("+");
    return payload;
  }
  std::string Ask(const std::string& payload) {
    Send(payload);
    return Reply();
  }

 private:
  int fd_;
};

// One run of a fixture under the stub.
class StubRun {
 public:
  explicit StubRun(const std::string& fixture) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    channel_.emplace(fds[0], fds[0]);
    stub_.emplace(*channel_);
    client_.emplace(fds[1]);
    serverFd_ = fds[0];
    options_ = test::FixtureOptions(fixture);
    options_.debugger = &*stub_;
    thread_ = std::thread([this] {
      result_ = RunProgram(options_, console_);
      stub_->Finish(result_);
    });
  }
  ~StubRun() {
    client_->HangUp();
    if (thread_.joinable()) thread_.join();
    ::close(serverFd_);
  }
  Client& client() { return *client_; }
  const RunResult& End() {
    thread_.join();
    return result_;
  }
  const test::StringConsole& console() const { return console_; }

 private:
  std::optional<gdb::PacketChannel> channel_;
  std::optional<gdb::Stub> stub_;
  std::optional<Client> client_;
  int serverFd_ = -1;
  RunOptions options_;
  test::StringConsole console_{""};
  RunResult result_;
  std::thread thread_;
};

// The eip of a 'g' reply: the ninth register of four bytes.
std::string Eip(const std::string& registers) { return registers.substr(8 * 8, 8); }

TEST(GdbStub, AnswersTheHandshakeAndStopsBeforeTheFirstInstruction) {
  StubRun run("debuggee");
  Client& gdb = run.client();
  std::string supported = gdb.Ask("qSupported:multiprocess+;swbreak+;hwbreak+;xmlRegisters=i386");
  EXPECT_NE(supported.find("PacketSize="), std::string::npos) << supported;
  EXPECT_NE(supported.find("swbreak+"), std::string::npos) << supported;
  EXPECT_EQ(gdb.Ask("vMustReplyEmpty"), "");
  EXPECT_EQ(gdb.Ask("Hg0"), "OK");
  EXPECT_EQ(gdb.Ask("qTStatus"), "");
  EXPECT_EQ(gdb.Ask("?"), "S05");
  EXPECT_EQ(gdb.Ask("qfThreadInfo"), "m1");
  EXPECT_EQ(gdb.Ask("qsThreadInfo"), "l");
  EXPECT_EQ(gdb.Ask("qAttached"), "1");
  EXPECT_EQ(gdb.Ask("qC"), "QC1");
  EXPECT_EQ(gdb.Ask("vCont?"), "vCont;c;C;s;S");
  // Sixteen registers of four bytes: eip 100h, esp FFFEh, cs 0800h.
  std::string registers = gdb.Ask("g");
  ASSERT_EQ(registers.size(), 16u * 8);
  EXPECT_EQ(Eip(registers), "00010000");
  EXPECT_EQ(registers.substr(4 * 8, 8), "feff0000");
  EXPECT_EQ(registers.substr(10 * 8, 8), "00080000");
  EXPECT_EQ(gdb.Ask("p8"), "00010000");
  EXPECT_EQ(gdb.Ask("p10"), std::string(20, '0'));  // st0: the 8086 has none
  EXPECT_EQ(gdb.Ask("m100,3"), "b83412");
  gdb.Send("k");
  EXPECT_EQ(run.End().reason, StopReason::Killed);
}

TEST(GdbStub, ChangesRegistersAndMemory) {
  StubRun run("debuggee");
  Client& gdb = run.client();
  EXPECT_EQ(gdb.Ask("M115,2:3412"), "OK");
  EXPECT_EQ(gdb.Ask("m115,2"), "3412");
  EXPECT_EQ(gdb.Ask("P0=cdab0000"), "OK");
  EXPECT_EQ(gdb.Ask("p0"), "cdab0000");
  // Jump over the store: the word keeps what was written into it.
  EXPECT_EQ(gdb.Ask("P8=06010000"), "OK");
  EXPECT_EQ(gdb.Ask("c"), "W07");
  const RunResult& end = run.End();
  EXPECT_EQ(end.reason, StopReason::Exited);
  EXPECT_EQ(run.console().out, "x");
}

TEST(GdbStub, StopsAtBreakpointsStepsAndWatches) {
  StubRun run("debuggee");
  Client& gdb = run.client();
  EXPECT_EQ(gdb.Ask("Z0,10a,1"), "OK");
  EXPECT_EQ(gdb.Ask("c"), "T05swbreak:;");
  EXPECT_EQ(Eip(gdb.Ask("g")), "0a010000");
  // A step over INT 21h is one step: the service runs, the stop is after it.
  EXPECT_EQ(gdb.Ask("z0,10a,1"), "OK");
  EXPECT_EQ(gdb.Ask("vCont;s:1"), "S05");
  EXPECT_EQ(Eip(gdb.Ask("g")), "0c010000");
  EXPECT_EQ(gdb.Ask("Z3,115,2"), "OK");  // a read of the word
  EXPECT_EQ(gdb.Ask("vCont;c"), "T05rwatch:115;");
  EXPECT_EQ(Eip(gdb.Ask("g")), "10010000");  // after the read
  EXPECT_EQ(gdb.Ask("z3,115,2"), "OK");
  EXPECT_EQ(gdb.Ask("c"), "W07");
  EXPECT_EQ(run.End().reason, StopReason::Exited);
}

TEST(GdbStub, WatchpointStopsAfterTheStore) {
  StubRun run("debuggee");
  Client& gdb = run.client();
  EXPECT_EQ(gdb.Ask("Z2,115,2"), "OK");
  EXPECT_EQ(gdb.Ask("c"), "T05watch:115;");
  EXPECT_EQ(Eip(gdb.Ask("g")), "06010000");
  EXPECT_EQ(gdb.Ask("m115,2"), "3412");
  EXPECT_EQ(gdb.Ask("z2,115,2"), "OK");
  EXPECT_EQ(gdb.Ask("s"), "S05");
  EXPECT_EQ(gdb.Ask("D"), "OK");
  // Let go, the program runs to its end by itself.
  const RunResult& end = run.End();
  EXPECT_EQ(end.reason, StopReason::Exited);
  EXPECT_EQ(end.exitCode, 7);
  EXPECT_EQ(run.console().out, "x");
}

TEST(GdbStub, RefusesMalformedPacketsWithAnErrorAndGoesOn) {
  StubRun run("debuggee");
  Client& gdb = run.client();
  for (const char* packet : {"m100", "mzz,1", "m100,", "M100,2:12", "M100,1:zz", "Z0,zz,1", "Z2,115,0", "Z", "G123",
                             "Gzz", "P", "P1=", "Pz=00", "pq", "vCont;x", "vCont", "c12345", "Z0,10000,1"}) {
    EXPECT_EQ(gdb.Ask(packet), "E01") << packet;
  }
  EXPECT_EQ(gdb.Ask("m10000,2"), "E0e");
  EXPECT_EQ(gdb.Ask("qNoSuchQuery"), "");
  EXPECT_EQ(gdb.Ask("Z5,100,1"), "");  // a kind of point not provided
  // A packet whose checksum is wrong is refused and sent again.
  gdb.Raw("$m100,1#00");
  EXPECT_EQ(gdb.Byte(), '-');
  EXPECT_EQ(gdb.Ask("m100,1"), "b8");
  EXPECT_EQ(gdb.Ask("c"), "W07");
}

TEST(GdbStub, EndsTheRunWhenTheClientKillsItOrHangsUp) {
  {
    StubRun run("debuggee");
    run.client().Send("k");
    const RunResult& end = run.End();
    EXPECT_EQ(end.reason, StopReason::Killed);
    EXPECT_EQ(end.FaultMessage(), "dosrun: killed by the debugger at 0800:0100");
  }
  {
    StubRun run("debuggee");
    EXPECT_EQ(run.client().Ask("Z0,10c,1"), "OK");
    run.client().Send("c");
    EXPECT_EQ(run.client().Reply(), "T05swbreak:;");
    run.client().HangUp();
    const RunResult& end = run.End();
    EXPECT_EQ(end.reason, StopReason::Killed);
    EXPECT_EQ(end.FaultMessage(), "dosrun: the debugger hung up at 0800:010C");
    EXPECT_EQ(ExitStatusFor(end.reason), kStatusRunnerError);
  }
}

TEST(GdbStub, InterruptsARunningProgramAndReportsFaults) {
  {
    StubRun run("endless_loop");
    run.client().Send("c");
    run.client().Raw("\x03");
    EXPECT_EQ(run.client().Reply(), "S02");
    EXPECT_EQ(Eip(run.client().Ask("g")), "06010000");  // the jmp $
    run.client().Send("c");
    run.client().HangUp();  // while it runs
    EXPECT_EQ(run.End().reason, StopReason::Killed);
  }
  {
    // The fault stops at the div, then ends the program with its signal.
    StubRun run("divide_error");
    EXPECT_EQ(run.client().Ask("c"), "S08");
    EXPECT_EQ(Eip(run.client().Ask("g")), "0b010000");
    EXPECT_EQ(run.client().Ask("c"), "X08");
    EXPECT_EQ(run.End().reason, StopReason::DivideError);
  }
}

}  // namespace
}  // namespace dosrun
