// Sources whose lists grow without bound: the block stack of a deep nest and
// the named constants. Releasing them must not recurse once per entry, so
// the compile runs on a small stack that such a recursion would overflow.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

#include "parser/statements/program_bytes.h"

namespace q7::test {
namespace {

constexpr std::size_t kSmallStack = 256 * 1024;

// Runs the action on a thread of its own with the given stack size.
void RunOnStack(std::size_t stackBytes, const std::function<void()>& action) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, stackBytes), 0);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&action)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

struct LongChainCase {
  const char* name;
  friend void PrintTo(const LongChainCase& c, std::ostream* os) { *os << c.name; }
  std::string source;
};

class LongChains : public ::testing::TestWithParam<LongChainCase> {};

TEST_P(LongChains, AreReleasedWithoutRecursion) {
  CompileResult r;
  RunOnStack(kSmallStack, [&] { r = CompileText(GetParam().source); });
  EXPECT_TRUE(r.ok()) << r.Report();
}

INSTANTIATE_TEST_SUITE_P(
    Statements, LongChains,
    ::testing::Values(
        // end leaves every frame open on the block stack
        LongChainCase{"OpenLoops", "MODULE m\nSUB main\n" + Repeated("WHILE ", 100000) + "\nEND\n"},
        LongChainCase{"Constants", "MODULE m\nCONST c = 0" + Repeated(", c = 1", 100000) + "\nSUB main\nRET\nEND\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace q7::test
