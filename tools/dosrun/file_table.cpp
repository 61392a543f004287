/*
 * Maps the program's 16-bit handles to console streams or host descriptors and carries out the DOS
 * file calls on them. A path is first resolved by the folder and then opened or removed beneath
 * it, while later calls go through Find, which rejects bad handles in one place. Host errors come
 * back as DOS error codes, but passing the file limit throws RunStop and so ends the run. Entries
 * own their host descriptors from a successful open until Close or the destructor.
 */
#include "dosrun/file_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dosrun/run_stop.h"

namespace dosrun {
namespace {

constexpr uint16_t kDriveC = 2;  // device information: drive number of a file
constexpr uint16_t kConsoleDevice = 0x80D3;

// Whatever has no closer match is reported as access denied, such as EISDIR from the removal of a
// directory.
DosError FromErrno(int error) {
  switch (error) {
    case ENOENT: return DosError::FileNotFound;
    case ENOTDIR: return DosError::PathNotFound;
    case EMFILE:
    case ENFILE: return DosError::TooManyOpenFiles;
    default: return DosError::AccessDenied;
  }
}

// Only regular files are opened: a directory, FIFO, socket or device is
// refused, so that no open or read can block the run.
bool IsRegularFile(int fd) {
  struct stat info{};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Handles 3 and 4 stay Closed, so Find rejects them like any unopened handle.
FileTable::FileTable(DosFolder& folder, Console& console, uint64_t fileLimit)
    : folder_(folder), console_(console), fileLimit_(fileLimit) {
  entries_[0].kind = Kind::ConsoleIn;
  entries_[1].kind = Kind::ConsoleOut;
  entries_[2].kind = Kind::ConsoleErr;
}

FileTable::~FileTable() {
  for (Entry& entry : entries_) {
    // Console entries hold no descriptor of their own (fd is -1), so only files are closed.
    if (entry.kind == Kind::File) ::close(entry.fd);
  }
}

const FileTable::Entry* FileTable::Find(uint16_t handle) const {
  if (handle >= kHandleCount || entries_[handle].kind == Kind::Closed) return nullptr;
  return &entries_[handle];
}

DosResult<uint16_t> FileTable::OpenHost(const std::string& dosPath, int flags, Access access) {
  DosResult<std::filesystem::path> path = folder_.Resolve(dosPath);
  if (!path.ok()) return DosResult<uint16_t>::Fail(path.error);
  // The slot is found before the host file is touched: with a full table, a Create must fail
  // without making or truncating a file.
  uint16_t handle = kFirstFileHandle;
  while (handle < kHandleCount && entries_[handle].kind != Kind::Closed) ++handle;
  if (handle == kHandleCount) return DosResult<uint16_t>::Fail(DosError::TooManyOpenFiles);
  // Links inside the folder are fine; the walk beneath it refuses the rest.
  // A look without opening comes first, since opening a FIFO or a device
  // can wait or act; the open itself does not wait and checks again.
  int probe = folder_.OpenBeneath(path.value, O_PATH);
  if (probe >= 0) {
    bool regular = IsRegularFile(probe);
    ::close(probe);
    if (!regular) return DosResult<uint16_t>::Fail(DosError::AccessDenied);
  } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
    // A missing file is an error only when the flags do not create it; any other failure of the
    // look ends the open at once.
    return DosResult<uint16_t>::Fail(FromErrno(errno));
  }
  int fd = folder_.OpenBeneath(path.value, flags | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return DosResult<uint16_t>::Fail(FromErrno(errno));
  // The folder is told before the check below, since the open may already have created the name
  // even if the call then fails.
  if ((flags & O_CREAT) != 0) folder_.Changed(path.value);
  // O_NONBLOCK served only the open and is taken off again, leaving the other status flags as they
  // were.
  if (!IsRegularFile(fd) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return DosResult<uint16_t>::Fail(DosError::AccessDenied);
  }
  entries_[handle] = Entry{Kind::File, fd, access};
  return {handle};
}

DosResult<uint16_t> FileTable::Create(const std::string& dosPath) {
  return OpenHost(dosPath, O_RDWR | O_CREAT | O_TRUNC, Access::ReadWrite);
}

DosResult<uint16_t> FileTable::Open(const std::string& dosPath, uint8_t accessMode) {
  static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  // Mode 42h, for example, gives access 2, read and write. Values 3 to 7 are refused before they
  // could index past kFlags.
  uint8_t access = accessMode & 0x07;  // the sharing bits have no meaning here
  if (access > 2) return DosResult<uint16_t>::Fail(DosError::InvalidAccessCode);
  return OpenHost(dosPath, kFlags[access], static_cast<Access>(access));
}

// Resetting the entry frees the handle for the next open. Closing 0, 1 or 2 leaves it closed for
// the rest of the run, since OpenHost searches from handle 5.
DosError FileTable::Close(uint16_t handle) {
  if (Find(handle) == nullptr) return DosError::InvalidHandle;
  Entry& entry = entries_[handle];
  if (entry.kind == Kind::File) ::close(entry.fd);
  entry = Entry{};
  return DosError::None;
}

DosResult<uint16_t> FileTable::Read(uint16_t handle, std::span<uint8_t> buffer) {
  const Entry* entry = Find(handle);
  if (entry == nullptr) return DosResult<uint16_t>::Fail(DosError::InvalidHandle);
  // All three console handles read from the console's input, even 1 and 2.
  if (entry->kind != Kind::File) return {static_cast<uint16_t>(console_.ReadBlock(buffer))};
  if (entry->access == Access::Write) return DosResult<uint16_t>::Fail(DosError::AccessDenied);
  size_t total = 0;
  // Short host reads are joined until the buffer is full or the file ends, so a count below the
  // request means the end of the file. The count is returned in 16 bits, which bounds the buffer
  // to 65535 bytes.
  while (total < buffer.size()) {
    ssize_t got = ::read(entry->fd, buffer.data() + total, buffer.size() - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return DosResult<uint16_t>::Fail(DosError::AccessDenied);
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  return {static_cast<uint16_t>(total)};
}

DosResult<uint16_t> FileTable::Write(uint16_t handle, std::span<const uint8_t> bytes) {
  const Entry* entry = Find(handle);
  if (entry == nullptr) return DosResult<uint16_t>::Fail(DosError::InvalidHandle);
  if (entry->kind != Kind::File) {
    // A write to handle 0 goes to standard output. Console bytes do not count towards the file
    // limit.
    console_.Write(entry->kind == Kind::ConsoleErr ? Stream::Err : Stream::Out, bytes);
    return {static_cast<uint16_t>(bytes.size())};
  }
  if (entry->access == Access::Read) return DosResult<uint16_t>::Fail(DosError::AccessDenied);
  // Checked before anything changes, and for an empty write too, since setting the size can also
  // make the file grow.
  EnforceFileLimit(entry->fd, bytes.size());
  if (bytes.empty()) {
    // At position 100 a file of 300 bytes is cut to 100; one of 50 bytes is extended to 100.
    off_t position = ::lseek(entry->fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(entry->fd, position) != 0) {
      return DosResult<uint16_t>::Fail(DosError::AccessDenied);
    }
    return {0};
  }
  size_t total = 0;
  while (total < bytes.size()) {
    ssize_t put = ::write(entry->fd, bytes.data() + total, bytes.size() - total);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;  // a full disk: DOS reports the short count
    total += static_cast<size_t>(put);
  }
  // Only bytes that reached the file are counted, so a short write uses up just its own part of
  // the limit.
  filesWritten_ += total;
  return {static_cast<uint16_t>(total)};
}

// Neither the bytes written in all nor the end of this write (a seek far
// past the end makes a large file of a small write) may pass the limit.
void FileTable::EnforceFileLimit(int fd, size_t count) const {
  if (fileLimit_ == 0) return;
  off_t position = ::lseek(fd, 0, SEEK_CUR);
  uint64_t end = static_cast<uint64_t>(std::max<off_t>(position, 0)) + count;
  // With a limit of 1000 and 900 bytes written, a write of 200 stops the run (1100). So does one
  // byte at position 5000, whose end would be 5001.
  if (filesWritten_ + count > fileLimit_ || end > fileLimit_) {
    throw RunStop(StopReason::FileLimit,
                  "file limit of " + std::to_string(fileLimit_) + " bytes reached");
  }
}

DosResult<uint32_t> FileTable::Seek(uint16_t handle, uint8_t origin, int32_t offset) {
  const Entry* entry = Find(handle);
  if (entry == nullptr) return DosResult<uint32_t>::Fail(DosError::InvalidHandle);
  if (origin > 2) return DosResult<uint32_t>::Fail(DosError::InvalidFunction);
  if (entry->kind != Kind::File) return {0};  // devices have no position
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // From the start the offset is unsigned, as DOS takes it.
  off_t distance = origin == 0 ? off_t{static_cast<uint32_t>(offset)} : off_t{offset};
  // An offset of -1 is thus 4294967295 from the start, but one byte back from the current position
  // or the end.
  off_t position = ::lseek(entry->fd, distance, kWhence[origin]);
  if (position < 0) return DosResult<uint32_t>::Fail(DosError::SeekError);
  return {static_cast<uint32_t>(position)};
}

DosError FileTable::Delete(const std::string& dosPath) {
  DosResult<std::filesystem::path> path = folder_.Resolve(dosPath);
  if (!path.ok()) return path.error;
  // RemoveBeneath keeps errno across its own close, so it still tells why the removal failed.
  if (folder_.RemoveBeneath(path.value) != 0) return FromErrno(errno);
  folder_.Changed(path.value);
  return DosError::None;
}

DosResult<uint16_t> FileTable::DeviceInfo(uint16_t handle) const {
  const Entry* entry = Find(handle);
  if (entry == nullptr) return DosResult<uint16_t>::Fail(DosError::InvalidHandle);
  switch (entry->kind) {
    case Kind::ConsoleIn:
      // A redirected stream answers like a file on drive C, so the program can tell it from a
      // terminal.
      return {console_.InputIsTerminal() ? kConsoleDevice : kDriveC};
    case Kind::ConsoleOut:
      return {console_.OutputIsTerminal(Stream::Out) ? kConsoleDevice : kDriveC};
    case Kind::ConsoleErr:
      return {console_.OutputIsTerminal(Stream::Err) ? kConsoleDevice : kDriveC};
    default:
      return {kDriveC};
  }
}

}  // namespace dosrun
