#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace q7::platform {

// Resolves a DOS-style path on the host: "\" and "/" both separate
// directories; each component is taken exactly when it exists, else the
// first case-insensitive match in its directory. Returns the host path, or
// nothing when some component cannot be found.
std::optional<std::string> ResolveDosPath(const std::string& dosPath);

// True when the path names an existing file that is not a directory
// (the test that the file search makes).
bool IsExistingRegularFile(const std::string& dosPath);

// Reads a whole file, looked up as above; nothing when it cannot be opened.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& dosPath);

// Writes the bytes to a temporary file in the target's directory and renames
// it over the target. On any failure the temporary file is removed, no stale
// target is left behind, and false is returned.
bool WriteFileAtomically(const std::string& dosPath, const std::vector<uint8_t>& bytes);

}  // namespace q7::platform
