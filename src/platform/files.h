#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/directory_listings.h"

namespace q7::platform {

// Ctrl-Z: where a DOS text file ends, whatever bytes follow it.
inline constexpr uint8_t kEndOfText = 0x1A;

// Resolves a DOS-style path on the host: "\" and "/" both separate
// directories; each component is taken exactly when it exists, else the
// case-insensitive match in its directory (the smallest name when several
// match, so the answer is the same on every run). Returns the host path, or
// nothing when some component cannot be found. Given listings, each
// directory is listed at most once through them.
std::optional<std::string> ResolveDosPath(const std::string& dosPath, DirectoryListings* listings = nullptr);

// True when the path names an existing regular file: directories and
// other special entries do not count (the test that the file search makes).
bool IsExistingRegularFile(const std::string& dosPath, DirectoryListings* listings = nullptr);

// Reads a whole file, looked up as above; nothing when it cannot be opened.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& dosPath,
                                                  DirectoryListings* listings = nullptr);

// Writes all the bytes to the open file; false on any error.
bool WriteAllBytes(int fd, std::span<const uint8_t> bytes);
using BytesWriter = bool (*)(int fd, std::span<const uint8_t> bytes);

// Writes the bytes to a temporary file in the target's directory (with
// writeBytes; tests pass one that fails or is interrupted) and renames it
// over the target. A target that is a symbolic link is written through: the
// file at the end of its chain is the one replaced, and a device, a pipe or
// an entry of /proc (/dev/stdout) is written into. On any failure the
// temporary file is removed, an earlier target stays as it was, and false
// is returned.
bool WriteFileAtomically(const std::string& dosPath, std::span<const uint8_t> bytes,
                         DirectoryListings* listings = nullptr, BytesWriter writeBytes = WriteAllBytes);

// True when both paths name one existing file (also through links).
bool IsSameExistingFile(const std::string& firstDosPath, const std::string& secondDosPath,
                        DirectoryListings* listings = nullptr);

}  // namespace q7::platform
