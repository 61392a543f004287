#include "compiler/read_config.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "parser/context.h"
#include "platform/file_provider.h"
#include "platform/files.h"

namespace q7 {
namespace {

constexpr std::size_t kMaxLine = 255;

// Reads a text file line by line: lines end in LF or CR LF, a 1Ah byte ends
// the text, and only the first 255 characters of a line are kept.
class TextLines {
 public:
  explicit TextLines(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool AtEnd() const { return pos_ >= bytes_.size() || bytes_[pos_] == platform::kEndOfText; }

  // The next line without its line end; empty at the end of the text.
  std::string ReadLine() {
    std::size_t start = pos_;
    while (!AtEnd() && bytes_[pos_] != '\n') ++pos_;
    std::size_t end = pos_;
    if (!AtEnd()) ++pos_;  // the line feed
    // The CR of a CR LF pair, or one left at the very end of the text.
    if (end > start && bytes_[end - 1] == '\r') --end;
    std::size_t kept = std::min(end - start, kMaxLine);
    return std::string(bytes_.begin() + static_cast<std::ptrdiff_t>(start),
                       bytes_.begin() + static_cast<std::ptrdiff_t>(start + kept));
  }

 private:
  std::vector<uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string ConfigError::Report() const { return "\ninvalid cfg parameter \"" + key_ + "\"\n"; }

void ReadConfig(Context& ctx, const std::string& fileName) {
  auto bytes = platform::ReadWholeFile(*ctx.Files, fileName);
  if (!bytes) return;
  ctx.ConfigRead = fileName;
  TextLines lines(std::move(*bytes));
  while (!lines.AtEnd()) {
    std::string key = lines.ReadLine();
    std::string value = lines.ReadLine();
    if (key == "module") {
      ctx.ModulePath = value;
    } else if (key == "library") {
      ctx.LibraryPath = value;
    } else {
      throw ConfigError(key);
    }
  }
}

}  // namespace q7
