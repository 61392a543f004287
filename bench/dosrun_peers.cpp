/*
 * Times programs under DOSBox and QEMU as child processes. Both runners first write what the
 * emulator needs into the given folder, a configuration file or a disk image, then hand a command
 * line to the shared fork, exec and wait step, which measures it. For QEMU the boot sector is
 * patched with the program's length in sectors, and the emulator's exit status is turned back into
 * the program's own.
 */
#include "dosrun_peers.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace bench {

ProcessRun RunProcess(const std::vector<std::string>& argv, const fs::path& folder, const fs::path& out,
                      bool dosboxEnvironment) {
  // Text still buffered here would be copied into the child and written a second time when freopen
  // flushes it.
  std::fflush(stdout);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    // Opened after chdir, so a relative out is resolved inside folder.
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

ProcessRun RunDosBox(const fs::path& folder, const std::string& name) {
  fs::path conf = folder / "dosbox.conf";
  // The temporary stream closes at the end of the statement, so the file is complete before DOSBox
  // starts.
  std::ofstream(conf) << "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncore=dynamic\n"
                         "cycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                         "[midi]\nmpu401=none\nmididevice=none\n[autoexec]\nmount c \""
                      << folder.string() << "\"\nc:\n"
                      << name << ".COM > " << name << ".OUT\nexit\n";
  return RunProcess({"dosbox", "-conf", conf.string(), "-exit"}, folder, folder / "dosbox.log", true);
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ProcessRun RunQemu(const fs::path& folder, const fs::path& bootSector, const fs::path& com, const fs::path& out) {
  constexpr size_t kSector = 512;
  constexpr size_t kCountAt = 508;  // the boot sector's word before its signature
  std::string boot = ReadFile(bootSector);
  std::string program = ReadFile(com);
  // Also catches an unreadable file, which ReadFile returns as an empty string, before bytes 508
  // and 509 are written.
  if (boot.size() != kSector) return {};
  // Rounds up: 513 bytes take (513 + 511) / 512 = 2 sectors, and the program is then padded with
  // zeros to 1024 bytes.
  const size_t sectors = (program.size() + kSector - 1) / kSector;
  boot[kCountAt] = static_cast<char>(sectors & 0xFF);
  boot[kCountAt + 1] = static_cast<char>(sectors >> 8);
  program.resize(sectors * kSector, '\0');
  fs::path disk = folder / "qemu.img";
  std::ofstream(disk, std::ios::binary) << boot << program;
  ProcessRun run = RunProcess({"qemu-system-i386", "-accel", "tcg", "-display", "none", "-nodefaults",
                               "-drive", "file=" + disk.string() + ",format=raw,if=ide", "-device",
                               "isa-debug-exit,iobase=0xf4,iosize=0x01", "-debugcon", "file:" + out.string()},
                              folder, folder / "qemu.log");
  // The exit device makes QEMU exit with 2 * code + 1.
  run.status = run.status > 0 && (run.status & 1) ? run.status >> 1 : -1;
  // Status 1 has become code 0 and 7 has become 3; 0 or an even status has become -1.
  return run;
}

}  // namespace bench
