#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "codegen/code_buffer.h"
#include "compiler/compiler.h"

namespace q7 {
struct Context;
}

namespace q7::compiler {

// Notes, for each byte the compiler stores, the source token that was
// current; the line table is made of it when the compile ends.
class LineRecorder final : public StoreObserver {
 public:
  // Observes ctx's code buffer from now on.
  explicit LineRecorder(Context& ctx);

  // Runs of bytes of the image by the source line they came from; the
  // files are read through the compile's provider for their line starts.
  LineTable Table(std::span<const uint8_t> image, uint16_t base) const;

 private:
  struct Owner {
    uint16_t file = 0;    // index into files_ + 1; 0 for none
    uint32_t offset = 0;  // of the current token in that file
  };
  void ByteStored(uint16_t address) override;

  Context& ctx_;
  std::vector<std::string> files_;
  std::unordered_map<std::string, uint16_t> fileNumbers_;  // file name to its Owner::file
  uint16_t lastFile_ = 0;                                  // the Owner::file of the byte stored last
  std::vector<Owner> owners_;                              // by address
};

// The 1-based line of each offset of a source file, as the listing counts
// them: lines end at a line feed, the text at an end-of-text byte.
class SourceLines {
 public:
  explicit SourceLines(const std::vector<uint8_t>& bytes);
  // The line past the last for an offset behind every line start.
  uint32_t LineOf(std::size_t offset) const;
  const std::vector<std::string>& Text() const { return text_; }

 private:
  void Add(std::string& line, std::size_t start);
  std::vector<std::string> text_;
  std::vector<std::size_t> starts_;
};

}  // namespace q7::compiler
