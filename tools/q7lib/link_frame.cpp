#include "q7lib/link_frame.h"

#include "codegen/routine_frame.h"

namespace q7lib {

LinkFrame FrameFor(uint8_t paramBytes) {
  const uint16_t n = q7::routine_frame::FrameSize(paramBytes);
  return LinkFrame{q7::routine_frame::Entry(n), q7::routine_frame::Exit(n)};
}

std::string HowLinked(const LinkFrame& frame, std::size_t codeSize, uint8_t paramBytes) {
  const std::string size = std::to_string(codeSize);
  const std::string placed = std::to_string(frame.entry.size() + codeSize + frame.exit.size());
  // Parameters live in the routine's own frame, so such a routine is never copied in place.
  if (paramBytes != 0) return "every call calls one shared copy in this frame, " + placed + " bytes";
  if (codeSize == 0) return "a call adds no code at all";
  return "$S below " + size + ": calls one shared copy in this frame, " + placed + " bytes; $S " + size +
         " or more: copies the " + size + " bytes in place (default $S " + std::to_string(kDefaultInlineLimit) + ")";
}

}  // namespace q7lib
