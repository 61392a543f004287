#pragma once
// The layout of a .LIB file, shared by the compiler that writes it, the
// loader that reads it and the q7lib inspector. Header only.
#include <cstddef>
#include <cstdint>

#include "codegen/code_layout.h"

namespace q7::library_layout {

// The magic, then the file offset of the last name record (0 when the
// library has no routine).
inline constexpr char kMagic[] = "lib7q";
inline constexpr std::size_t kMagicSize = sizeof(kMagic) - 1;
inline constexpr std::size_t kChainHeadOffset = kMagicSize;
inline constexpr std::size_t kHeaderSize = kChainHeadOffset + 2;
// A name record: link word, marker byte, priority, parameter bytes; the
// name and its closing 0 follow, then the routine's code.
inline constexpr std::size_t kRecordLinkOffset = 0;
inline constexpr std::size_t kRecordMarkerOffset = 2;
inline constexpr std::size_t kRecordPriorityOffset = 3;
inline constexpr std::size_t kRecordParamBytesOffset = 4;
inline constexpr std::size_t kRecordHeaderSize = 5;
inline constexpr uint8_t kRecordMarker = 0x1B;
// The image was compiled at the load address and is addressed with 16 bits.
inline constexpr uint16_t kImageBase = kCodeBase;
inline constexpr std::size_t kLargestFile = kCodeLimit - kCodeBase;

}  // namespace q7::library_layout
