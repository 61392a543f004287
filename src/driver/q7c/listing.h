#pragma once
#include <string>

#include "compiler/compiler.h"
#include "platform/file_provider.h"

namespace q7c {

// Each source file in the order its first byte was stored, its lines with
// the bytes they produced (from the result's line table), in rows of at
// most eight bytes. The sources are read again through files.
std::string Listing(const q7::compiler::Result& result, q7::platform::FileProvider& files);

}  // namespace q7c
