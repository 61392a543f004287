#pragma once
#include <memory>
#include <sstream>

#include "parser/context.h"

namespace q7::test {

// A started compilation context whose warnings go to a string.
struct TestContext {
  TestContext();
  std::ostringstream out;
  std::unique_ptr<Context> ctx;
  Context& operator*() { return *ctx; }
  Context* operator->() { return ctx.get(); }
};

}  // namespace q7::test
