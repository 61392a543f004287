#pragma once
#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>

#include "support/case_name.h"

namespace dosrun::test {

// Cases are named by the one helper of the tests (support/case_name.h).
using q7::test::CaseName;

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
