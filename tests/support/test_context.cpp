/*
 * Creates the Context on out, then runs StartUp on it.
 */
#include "support/test_context.h"

namespace q7::test {

TestContext::TestContext() : ctx(std::make_unique<Context>(out)) { StartUp(*ctx); }

}  // namespace q7::test
