#pragma once
#include <cstdint>

namespace q7 {

// What a source compiles to: a .COM program or a .LIB library.
enum class TargetKind : uint8_t { Module, Library };

}  // namespace q7
