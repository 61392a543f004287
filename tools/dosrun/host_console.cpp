#include "dosrun/host_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace dosrun {
namespace {

constexpr size_t kOutBufferLimit = 1 << 16;

void WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // a closed or full stream; the program cannot be told
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

}  // namespace

HostConsole::HostConsole() : inputIsTerminal_(::isatty(0) == 1) {}

HostConsole::~HostConsole() { Flush(); }

bool HostConsole::Fill() {
  if (inputEnded_) return false;
  if (inputIsTerminal_) Flush();
  uint8_t chunk[4096];
  for (;;) {
    ssize_t got = ::read(0, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      inputEnded_ = true;
      return false;
    }
    pending_.insert(pending_.end(), chunk, chunk + got);
    return true;
  }
}

std::optional<uint8_t> HostConsole::ReadByte() {
  if (pending_.empty() && !Fill()) return std::nullopt;
  uint8_t byte = pending_.front();
  pending_.pop_front();
  return byte;
}

std::optional<uint8_t> HostConsole::PeekByte() {
  if (pending_.empty() && !Fill()) return std::nullopt;
  return pending_.front();
}

bool HostConsole::InputReady() {
  if (!pending_.empty()) return true;
  if (inputEnded_) return false;
  pollfd input{0, POLLIN, 0};
  if (::poll(&input, 1, 0) <= 0) return false;
  return Fill();
}

size_t HostConsole::ReadBlock(std::span<uint8_t> buffer) {
  size_t count = 0;
  while (count < buffer.size()) {
    if (pending_.empty()) {
      // A terminal hands over one line at a time; do not wait for more.
      if (inputIsTerminal_ && count > 0) break;
      if (!Fill()) break;
    }
    uint8_t byte = pending_.front();
    pending_.pop_front();
    buffer[count++] = byte;
    if (inputIsTerminal_ && byte == '\n') break;
  }
  return count;
}

void HostConsole::Write(Stream stream, std::span<const uint8_t> bytes) {
  if (stream == Stream::Err) {
    Flush();
    WriteAll(2, bytes.data(), bytes.size());
    return;
  }
  outBuffer_.insert(outBuffer_.end(), bytes.begin(), bytes.end());
  if (outBuffer_.size() >= kOutBufferLimit) Flush();
}

void HostConsole::Flush() {
  WriteAll(1, outBuffer_.data(), outBuffer_.size());
  outBuffer_.clear();
}

bool HostConsole::OutputIsTerminal(Stream stream) const {
  return ::isatty(stream == Stream::Out ? 1 : 2) == 1;
}

}  // namespace dosrun
