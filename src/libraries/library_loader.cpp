/*
 * Loads a library file under a name not yet loaded and turns its name records into symbols.
 * LoadLibrary checks the file's size and magic, keeps the bytes after the magic on the shelf, then
 * has DefineRoutines walk the record chain backwards. The symbols point into the kept bytes, so an
 * image must stay, with its data unresized, while their code may be copied.
 */
#include "libraries/library_loader.h"

#include <algorithm>

#include "diagnostics/report.h"
#include "libraries/library_layout.h"
#include "platform/file_search.h"
#include "platform/files.h"
#include "scanner/keyword_list.h"
#include "symbols/symbol_table.h"

namespace q7 {
namespace {

using library_layout::kHeaderSize;
using library_layout::kMagicSize;
using library_layout::kRecordHeaderSize;

uint16_t WordAt(const std::vector<uint8_t>& data, std::size_t at) {
  return static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
}

[[noreturn]] void UnknownFormat(const Reporter& report) { Fatal(report, "unknown library format"); }

// Walks the chain of name records from the last one to the first and
// defines a routine for each; every record must lie before the one read
// last (end), so a damaged file can neither loop nor overrun.
void DefineRoutines(const Reporter& report, SymbolTable& symbols, const LibraryImage& image) {
  const std::vector<uint8_t>& data = image.Data;  // file offset F is data[F - 5]
  std::size_t record = WordAt(data, library_layout::kChainHeadOffset - kMagicSize);
  std::size_t end = data.size();
  while (record != 0) {
    // Both sides are file offsets: adding the magic's size turns end, a data index, back into one.
    // The record's fixed part must fit before end, which keeps the reads below in bounds.
    if (record < kHeaderSize || record + kRecordHeaderSize > end + kMagicSize) UnknownFormat(report);
    const std::size_t r = record - kMagicSize;
    const std::size_t next = WordAt(data, r + library_layout::kRecordLinkOffset);
    const uint8_t priority = data[r + library_layout::kRecordPriorityOffset];
    const uint8_t paramBytes = data[r + library_layout::kRecordParamBytesOffset];
    std::size_t nameEnd = r + kRecordHeaderSize;
    while (nameEnd < end && data[nameEnd] != 0) ++nameEnd;
    if (nameEnd >= end) UnknownFormat(report);
    std::string name(data.begin() + static_cast<std::ptrdiff_t>(r + kRecordHeaderSize),
                     data.begin() + static_cast<std::ptrdiff_t>(nameEnd));
    const std::size_t code = nameEnd + 1;
    Symbol* routine = symbols.Define(name, SymbolKind::Sub, priority, kLibraryRoutine);
    routine->ParamSize = paramBytes;
    routine->CodeBytes = data.data() + code;
    // Code runs up to the record read before this one, or to the end of the data. With 25 data
    // bytes and a last record "ab" at file offset 7, r is 2, the closing 0 is at 9, code is 10 and
    // the size 15.
    routine->CodeSize = static_cast<uint16_t>(end - code);
    end = r;
    record = next;
  }
}

bool IsLoaded(LibraryShelf& shelf, const std::string& name) {
  // StartUp clears Loaded but not LoadedNames, so differing counts mean the names are left from an
  // earlier compile.
  if (shelf.LoadedNames.size() != shelf.Loaded.size()) {
    shelf.LoadedNames.clear();
    for (const auto& loaded : shelf.Loaded) shelf.LoadedNames.insert(loaded->Ident);
  }
  return shelf.LoadedNames.count(name) != 0;
}

}  // namespace

void LoadLibrary(LibraryShelf& shelf, SymbolTable& symbols, const std::string& searchPath, const std::string& name) {
  const Reporter& report = shelf.Report;
  if (IsLoaded(shelf, name)) return;
  const std::string path = platform::SearchFile(name + ".LIB", searchPath, *shelf.Files);
  if (path.empty()) Fatal(report, "cann't load library (" + name + ")");
  auto bytes = platform::ReadWholeFile(*shelf.Files, path);
  if (!bytes) Fatal(report, "cann't load library (" + name + ")");
  const char* magic = library_layout::kMagic;
  // The size test comes first, as the comparison reads the magic's bytes and DefineRoutines reads
  // the chain head unchecked.
  if (bytes->size() < kHeaderSize || bytes->size() > library_layout::kLargestFile ||
      !std::equal(magic, magic + kMagicSize, bytes->begin()))
    UnknownFormat(report);

  auto image = std::make_unique<LibraryImage>();
  image->Ident = name;
  image->Path = path;
  image->Data.assign(bytes->begin() + kMagicSize, bytes->end());
  // The path is the host's bookkeeping, not part of what the heap held.
  image->held = std::make_unique<HeldBytes>(shelf.Heap, LibraryImage::kMeteredSize + name.size() + 1 + image->Data.size());
  // The shelf owns the image before any symbol points into it; later growth of Loaded moves only
  // the pointers, not the images.
  shelf.Loaded.push_back(std::move(image));
  shelf.LoadedNames.insert(name);
  DefineRoutines(report, symbols, *shelf.Loaded.back());
  if (shelf.OnLoaded) shelf.OnLoaded(path, *bytes);
}

}  // namespace q7
