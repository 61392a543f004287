#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "codegen/code_buffer.h"

namespace q7 {
struct Context;
}

namespace q7c {

// Notes, for each byte the compiler stores, the source line whose token was
// current; the listing then shows every line with its address and bytes.
class ListingRecorder : public q7::StoreObserver {
 public:
  // Observes ctx's code buffer from now on.
  explicit ListingRecorder(q7::Context& ctx);

  // Each source file in the order its first byte was stored, its lines with
  // the bytes they produced, in rows of at most eight bytes.
  std::string Text(const std::vector<uint8_t>& image, uint16_t base) const;

 private:
  struct Owner {
    uint16_t file = 0;    // index into files_ + 1; 0 for none
    uint32_t offset = 0;  // of the current token in that file
  };
  void ByteStored(uint16_t address) override;

  q7::Context& ctx_;
  std::vector<std::string> files_;
  std::unordered_map<std::string, uint16_t> fileNumbers_;  // file name to its Owner::file
  uint16_t lastFile_ = 0;                                  // the Owner::file of the byte stored last
  std::vector<Owner> owners_;                              // by address
};

}  // namespace q7c
