#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/heap_meter.h"

namespace q7 {

class Reporter;
class SymbolTable;

// One loaded .LIB file: its bytes from file offset 5 on.
struct LibraryImage {
  std::string Ident;
  std::vector<uint8_t> Data;
  std::unique_ptr<HeldBytes> held;
};

// The libraries a compile has loaded; their bytes stay while the routines
// they define may still be copied.
struct LibraryShelf {
  LibraryShelf(HeapMeter& heap, const Reporter& report) : Heap(heap), Report(report) {}
  HeapMeter& Heap;
  const Reporter& Report;
  std::vector<std::unique_ptr<LibraryImage>> Loaded;
};

// Defines every routine of the named library, found as NAME.LIB along the
// search path; a name loaded before is skipped.
void LoadLibrary(LibraryShelf& shelf, SymbolTable& symbols, const std::string& searchPath, const std::string& name);

}  // namespace q7
