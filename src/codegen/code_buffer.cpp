#include "codegen/code_buffer.h"

#include "driver/context.h"

namespace q7 {

CodeBuffer::CodeBuffer(Context& ctx, uint16_t base, uint16_t limit)
    : Current(base), Base(base), Limit(limit), ctx_(ctx), bytes_(static_cast<std::size_t>(limit - base)),
      held_(ctx.Heap, static_cast<std::size_t>(limit - base)) {}

}  // namespace q7
