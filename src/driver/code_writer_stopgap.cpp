// TEMPORARY stand-in: the code buffer's own WriteToFile replaces this file.
// Delete it once the code buffer is complete; being weak, this definition
// yields to that one meanwhile instead of clashing with it.
#include "codegen/code_buffer.h"
#include "platform/files.h"

namespace q7 {

__attribute__((weak)) bool CodeBuffer::WriteToFile(const std::string& name) const {
  std::vector<uint8_t> image(bytes_.begin(), bytes_.begin() + (Current - Base));
  return platform::WriteFileAtomically(name, image);
}

}  // namespace q7
