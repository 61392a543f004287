#include "q7lib/link_frame.h"

namespace q7lib {

LinkFrame FrameFor(uint8_t paramBytes) {
  const unsigned n = paramBytes + 2u;
  LinkFrame frame;
  frame.entry = {0x8F, 0x46, 0xFE};  // pop word [bp-2]
  if (n < 128) {
    frame.entry.insert(frame.entry.end(), {0x83, 0xED, static_cast<uint8_t>(n)});  // sub bp, n
    frame.exit = {0x83, 0xC5, static_cast<uint8_t>(n)};                            // add bp, n
  } else {
    // A byte immediate is sign-extended, so larger frames take the word forms.
    const auto minus = static_cast<uint16_t>(0x10000u - n);
    frame.entry.insert(frame.entry.end(), {0x81, 0xED, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
    frame.exit = {0x81, 0xED, static_cast<uint8_t>(minus), static_cast<uint8_t>(minus >> 8)};  // sub bp, -n
  }
  frame.exit.insert(frame.exit.end(), {0xFF, 0x66, 0xFE});  // jmp word [bp-2]
  return frame;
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
