#include "q7lib/inspector.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "libraries/inspection/code_hazards.h"
#include "libraries/inspection/disassembler.h"
#include "libraries/inspection/library_file.h"
#include "q7lib/report.h"
#include "libraries/inspection/text_format.h"

namespace q7lib {
namespace {

struct FileStart {
  std::vector<uint8_t> bytes;  // the whole file, or its first bytes when it is too long for a library
  std::size_t size;
};

// A regular file only, opened without waiting (a FIFO would wait for a
// writer), and read no further than a byte past the largest library.
std::optional<FileStart> ReadLibraryFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info{};
  std::optional<FileStart> file;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    file = FileStart{std::vector<uint8_t>(kLargestFile + 1), 0};
    while (file && file->size < file->bytes.size()) {
      const ssize_t got = ::read(fd, file->bytes.data() + file->size, file->bytes.size() - file->size);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) file.reset();
      if (got <= 0) break;
      file->size += static_cast<std::size_t>(got);
    }
  }
  ::close(fd);
  if (file) {
    file->bytes.resize(file->size);
    file->size = std::max<std::size_t>(file->size, static_cast<std::size_t>(info.st_size));
  }
  return file;
}

// Names on the command line are matched against the names as listed, so a
// Cyrillic name can be typed as the listing shows it.
bool Selected(const NameRecord& routine, const std::vector<std::string>& names) {
  return names.empty() || std::find(names.begin(), names.end(), DisplayName(routine.name)) != names.end();
}

int Disassemble(const InspectRequest& request, const LibraryFile& file, const std::vector<uint8_t>& bytes,
                std::ostream& out, std::ostream& err) {
  const Disassembler disassembler;
  for (const NameRecord& routine : file.records) {
    if (Selected(routine, request.names)) WriteDisassembly(out, routine, bytes, disassembler, request.linked);
  }
  int status = kStatusOk;
  for (const std::string& name : request.names) {
    bool found = std::any_of(file.records.begin(), file.records.end(),
                             [&](const NameRecord& r) { return DisplayName(r.name) == name; });
    if (!found) {
      err << "q7lib: " << request.file << ": no routine named \"" << name << "\"\n";
      status = kStatusFailed;
    }
  }
  return status;
}

}  // namespace

int Inspect(const InspectRequest& request, std::ostream& out, std::ostream& err) {
  const std::optional<FileStart> read = ReadLibraryFile(request.file);
  if (!read) {
    err << "q7lib: cannot read " << request.file << '\n';
    return kStatusFailed;
  }
  const std::vector<uint8_t>& bytes = read->bytes;
  LibraryFile file = ParseLibrary(bytes, read->size);
  if (request.mode == Mode::Check) {
    // The code is looked at only in a file whose records all hold.
    if (file.Valid()) {
      const std::vector<Problem> hazards = FindCodeHazards(file, bytes, Disassembler());
      file.problems.insert(file.problems.end(), hazards.begin(), hazards.end());
    }
    WriteProblems(out, request.file, file.problems);
    WriteCheckSummary(out, request.file, file);
    return file.Valid() ? kStatusOk : kStatusFailed;
  }
  WriteListing(out, request.file, file);
  WriteProblems(err, request.file, file.problems);
  int status = file.Valid() ? kStatusOk : kStatusFailed;
  if (request.mode == Mode::Disassemble && Disassemble(request, file, bytes, out, err) != kStatusOk) {
    status = kStatusFailed;
  }
  return status;
}

}  // namespace q7lib
