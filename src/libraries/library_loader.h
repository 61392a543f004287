#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/heap_meter.h"

namespace q7 {

struct Context;

// One loaded .LIB file: its bytes from file offset 5 on.
struct LibraryImage {
  std::string Ident;
  std::vector<uint8_t> Data;
  std::unique_ptr<HeldBytes> held;
};

// Defines every routine of the named library; a name loaded before is skipped.
void LoadLibrary(Context& ctx, const std::string& name);

}  // namespace q7
