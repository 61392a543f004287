#pragma once
#include <string>

#include "suite_case.h"

namespace cpucheck {

// A family of cases where an 8086 and dosrun's core differ by design.
struct SkippedFamily {
  const char* name;
  const char* reason;
  bool (*covers)(const SuiteFile& file, const SuiteCase& c);
};

// The family a case belongs to, or nullptr when the core must pass it.
const SkippedFamily* SkippedFamilyOf(const SuiteFile& file, const SuiteCase& c);

// Every family, for the listing in --help and the docs.
const SkippedFamily* SkippedFamilies(size_t& count);

}  // namespace cpucheck
