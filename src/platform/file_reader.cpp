/*
 * Wraps one POSIX descriptor that the object owns and closes. Open resolves the name, opens it and
 * checks the file's type before an object exists, so a reader starts with a regular file. Moves
 * hand the descriptor over, with -1 marking an object that owns none.
 */
#include "platform/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files.h"

namespace q7::platform {

std::optional<FileReader> FileReader::Open(const std::string& dosPath, DirectoryListings* listings) {
  auto path = ResolveDosPath(dosPath, listings);
  if (!path) return std::nullopt;
  // Opened without waiting, since a FIFO would wait for a writer; only a
  // regular file is read, and then as usual.
  int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  // Checking the descriptor rather than the path judges the very file that was opened. The last
  // test clears O_NONBLOCK and keeps the other status flags.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return FileReader(fd, static_cast<std::size_t>(st.st_size));
}

FileReader::FileReader(FileReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
  if (this != &other) {
    // The old descriptor must be closed before it is overwritten, or it would leak.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::size_t> FileReader::Read(uint8_t* into, std::size_t room) {
  for (;;) {
    // A signal may interrupt the call before any data arrives, so it is repeated; a short count is
    // passed on as it is.
    ssize_t n = ::read(fd_, into, room);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::nullopt;
  }
}

std::optional<std::size_t> FileReader::ReadAt(std::size_t offset, uint8_t* into, std::size_t room) {
  for (;;) {
    // pread leaves the file position alone, so it can be mixed with Read.
    ssize_t n = ::pread(fd_, into, room, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::nullopt;
  }
}

}  // namespace q7::platform
