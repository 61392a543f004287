#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/heap_meter.h"

namespace q7::platform {
class FileProvider;
}

namespace q7 {

class Reporter;
class SymbolTable;

// One loaded .LIB file: its bytes from file offset 5 on.
struct LibraryImage {
  static constexpr std::size_t kMeteredSize = 64;  // without its path
  std::string Ident;
  std::string Path;  // the file it was read from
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
  // Told of each library file loaded (the newest of Loaded), with its bytes,
  // so a front end can look into it and warn at the statement that used it.
  std::function<void(const std::string& path, const std::vector<uint8_t>& bytes)> OnLoaded;
  // Where library files are found and read: the compile's file provider.
  platform::FileProvider* Files = nullptr;
  // The names of Loaded, so a USE finds a loaded library without walking
  // them all; rebuilt when Loaded was cleared for a new compile.
  std::unordered_set<std::string> LoadedNames;
};

// Defines every routine of the named library, found as NAME.LIB along the
// search path; a name loaded before is skipped.
void LoadLibrary(LibraryShelf& shelf, SymbolTable& symbols, const std::string& searchPath, const std::string& name);

}  // namespace q7
