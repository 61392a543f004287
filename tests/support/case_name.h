#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace q7::test {

// One spelling for the cases of every parameterised suite: the words of a
// case's description, each capitalised and run together, so that a phrase
// ("a name without disassemble") and a snake name ("later_pair_wins") both
// read as words in a test list ("ANameWithoutDisassemble", "LaterPairWins").
inline std::string CaseNameOf(std::string_view description) {
  std::string name;
  bool wordStart = true;
  for (char c : description) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u)) {
      wordStart = true;
      continue;
    }
    name.push_back(wordStart ? static_cast<char>(std::toupper(u)) : c);
    wordStart = false;
  }
  return name;
}

// The name generator of a suite whose cases describe themselves in `name`.
struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return CaseNameOf(info.param.name);
  }
};

}  // namespace q7::test
