#include "platform/temporary_file.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace q7::platform {
namespace {

// A signal handler can reach only what lives outside any object: the path
// of the file being written and the dispositions it replaced. Only the
// TemporaryFile in existence sets them.
std::atomic<const char*> pendingPath{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "the handler reads the path without a lock");
struct sigaction previousInterrupt;
struct sigaction previousTerminate;
struct sigaction previousFileSize;

void RemovePendingFileAndRaiseAgain(int signal) {
  if (const char* path = pendingPath.exchange(nullptr)) ::unlink(path);
  ::sigaction(signal, signal == SIGINT ? &previousInterrupt : &previousTerminate, nullptr);
  // Blocked until this handler returns, then delivered as before.
  ::raise(signal);
}

void InstallHandlers() {
  struct sigaction remove {};
  remove.sa_handler = RemovePendingFileAndRaiseAgain;
  sigemptyset(&remove.sa_mask);
  ::sigaction(SIGINT, &remove, &previousInterrupt);
  ::sigaction(SIGTERM, &remove, &previousTerminate);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &previousFileSize);
}

void RestoreHandlers() {
  ::sigaction(SIGINT, &previousInterrupt, nullptr);
  ::sigaction(SIGTERM, &previousTerminate, nullptr);
  ::sigaction(SIGXFSZ, &previousFileSize, nullptr);
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& directory)
    : path_((directory.empty() ? std::string(".") : directory) + "/.q7-write-XXXXXX") {
  // A second one would take the first one's handlers for the process's own.
  if (pendingPath.load()) throw std::logic_error("a temporary file is being written already");
  // Armed before the file exists: mkstemp fills in the name in place, so a
  // signal at any moment finds either the pattern or the name of the file.
  InstallHandlers();
  pendingPath.store(path_.c_str());
  fd_ = ::mkstemp(path_.data());
  created_ = fd_ >= 0;
  if (!created_) {
    pendingPath.store(nullptr);
    RestoreHandlers();
  }
}

TemporaryFile::~TemporaryFile() {
  if (!created_) return;
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(path_.c_str());
  pendingPath.store(nullptr);
  RestoreHandlers();
}

bool TemporaryFile::Commit(const std::string& target) {
  if (fd_ < 0) return false;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  committed_ = closed && ::rename(path_.c_str(), target.c_str()) == 0;
  return committed_;
}

}  // namespace q7::platform
