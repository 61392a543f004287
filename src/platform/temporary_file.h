#pragma once
#include <string>

namespace q7::platform {

// A new file in the target's directory, named ".q7-write-" and six more
// characters, that holds the bytes until Commit renames it over the target.
// It is removed when it goes out of scope uncommitted, and also when SIGINT
// or SIGTERM arrives while it exists (the signal then takes the course it
// had before). While it exists, a write beyond the file size limit fails
// with EFBIG instead of ending the process with SIGXFSZ.
//
// One at a time in a process: the signal handler knows a single path.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& directory);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // False when the file could not be created.
  bool Created() const { return created_; }
  int Descriptor() const { return fd_; }
  const std::string& Path() const { return path_; }

  // Closes the file and renames it over the target; false when either
  // fails, and the file is then removed as if never committed.
  bool Commit(const std::string& target);

 private:
  std::string path_;  // also the buffer the signal handler reads
  int fd_ = -1;  // -1 once closed
  bool created_ = false;
  bool committed_ = false;
};

}  // namespace q7::platform
