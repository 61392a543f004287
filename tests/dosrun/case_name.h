#pragma once
#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>

namespace dosrun::test {

// Names each case of a parameterised suite after its `name` field, so that
// test lists read as words ("Faults/DivideError") rather than as bytes.
struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

// The suites' case types live in their files' unnamed namespaces; declared
// there too, this printer shows a case by its name, not as raw bytes.
namespace {

template <typename Case>
  requires requires(const Case& c) {
    { c.name } -> std::convertible_to<const char*>;
  }
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

}  // namespace
}  // namespace dosrun::test
