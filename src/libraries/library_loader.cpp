#include "libraries/library_loader.h"

#include "diagnostics/report.h"
#include "driver/context.h"
#include "driver/file_search.h"
#include "platform/files.h"

namespace q7 {
namespace {

constexpr std::size_t kMagicSize = 5;
constexpr std::size_t kHeaderSize = 7;       // magic and chain head
constexpr std::size_t kRecordHeaderSize = 5;  // link, 1Bh, priority, parameter bytes
constexpr std::size_t kLargestImage = 0xFFFF - 0x100;

uint16_t WordAt(const std::vector<uint8_t>& data, std::size_t at) {
  return static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
}

[[noreturn]] void UnknownFormat(Context& ctx) { Fatal(ctx, "unknown library format"); }

// Walks the chain of name records from the last one to the first and
// defines a routine for each; every record must lie before the one read
// last (end), so a damaged file can neither loop nor overrun.
void DefineRoutines(Context& ctx, const LibraryImage& image) {
  const std::vector<uint8_t>& data = image.Data;  // file offset F is data[F - 5]
  std::size_t record = WordAt(data, 0);           // the chain head, at file offset 5
  std::size_t end = data.size();
  while (record != 0) {
    if (record < kHeaderSize || record + kRecordHeaderSize > end + kMagicSize) UnknownFormat(ctx);
    const std::size_t r = record - kMagicSize;
    const std::size_t next = WordAt(data, r);
    const uint8_t priority = data[r + 3];
    const uint8_t paramBytes = data[r + 4];
    std::size_t nameEnd = r + kRecordHeaderSize;
    while (nameEnd < end && data[nameEnd] != 0) ++nameEnd;
    if (nameEnd >= end) UnknownFormat(ctx);
    std::string name(data.begin() + static_cast<std::ptrdiff_t>(r + kRecordHeaderSize),
                     data.begin() + static_cast<std::ptrdiff_t>(nameEnd));
    const std::size_t code = nameEnd + 1;
    Symbol* routine = ctx.Symbols->Define(name, kwSub, priority, kLibraryRoutine);
    routine->ParamSize = paramBytes;
    routine->CodeBytes = data.data() + code;
    routine->Address = static_cast<uint16_t>(end - code);
    end = r;
    record = next;
  }
}

}  // namespace

void LoadLibrary(Context& ctx, const std::string& name) {
  for (const auto& loaded : ctx.LoadedLibraries) {
    if (loaded->Ident == name) return;
  }
  const std::string path = SearchFile(name + ".LIB", ctx.LibraryPath);
  if (path.empty()) Fatal(ctx, "cann't load library (" + name + ")");
  auto bytes = platform::ReadFileBytes(path);
  if (!bytes) Fatal(ctx, "cann't load library (" + name + ")");
  static constexpr uint8_t kMagic[kMagicSize] = {'l', 'i', 'b', '7', 'q'};
  if (bytes->size() < kHeaderSize || bytes->size() > kLargestImage || !std::equal(kMagic, kMagic + kMagicSize, bytes->begin()))
    UnknownFormat(ctx);

  auto image = std::make_unique<LibraryImage>();
  image->Ident = name;
  image->Data.assign(bytes->begin() + kMagicSize, bytes->end());
  image->held = std::make_unique<HeldBytes>(ctx.Heap, sizeof(LibraryImage) + name.size() + 1 + image->Data.size());
  ctx.LoadedLibraries.push_back(std::move(image));
  DefineRoutines(ctx, *ctx.LoadedLibraries.back());
  if (ctx.OnLibraryLoaded) ctx.OnLibraryLoaded(path, *bytes);
}

}  // namespace q7
