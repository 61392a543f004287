#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// Writes dir/name an assembler source of the same machine code as the .COM
// image: the image through ndisasm, each instruction that the assembler
// would encode otherwise (or not take) written as its bytes. Returns false,
// with the reason in `failure`, unless assembling the source gives the
// image back byte for byte.
bool WriteRoundTrippedSource(const std::vector<uint8_t>& image, const std::filesystem::path& dir,
                             const std::string& name, std::string& failure);

}  // namespace bench
