#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "parser/target_kind.h"

namespace q7 {

struct Context;

// What a compile produces: the code image and the kind of file it makes.
// The bytes stay in the context's code buffer, valid while it lives: a copy
// of a 64 KiB image would cost more than writing it.
struct CompiledImage {
  std::span<const uint8_t> Bytes;
  TargetKind Kind = TargetKind::Module;
};

// Sets the statement compiler's start values.
void InitStatements(Context& ctx);
// Compiles the main source: its image and its target kind.
CompiledImage CompileProgram(Context& ctx, const std::string& path);
// Compiles one source file from its first keyword to its end.
void CompileSourceFile(Context& ctx, const std::string& path);
void CompileStatements(Context& ctx);

}  // namespace q7
