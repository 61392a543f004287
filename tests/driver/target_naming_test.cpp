#include <gtest/gtest.h>

#include "support/case_name.h"

#include "driver/target_naming.h"
#include "parser/statements/statement_state.h"

namespace q7 {
namespace {

struct NamingCase {
  const char* name;
  std::string first;
  std::optional<std::string> second;
  std::string source;
  std::string module;   // target when the source is a module
  std::string library;  // target when the source is a library
};

void PrintTo(const NamingCase& c, std::ostream* os) {
  *os << c.name << ": " << c.first << (c.second ? " " + *c.second : std::string());
}

class TargetNaming : public testing::TestWithParam<NamingCase> {};

TEST_P(TargetNaming, FormsSourceAndTarget) {
  const NamingCase& c = GetParam();
  FileNames names = NameFiles(c.first, c.second);
  EXPECT_EQ(names.Source, c.source);
  EXPECT_EQ(names.Target(TargetKind::Module), c.module);
  EXPECT_EQ(names.Target(TargetKind::Library), c.library);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, TargetNaming,
    testing::Values(
        NamingCase{"SourceWithoutExtension", "prog", std::nullopt, "prog.q7", "prog.COM", "prog.LIB"},
        NamingCase{"SourceWithExtension", "prog.q7", std::nullopt, "prog.q7", "prog.COM", "prog.LIB"},
        // Only the first point counts for a lone argument.
        NamingCase{"SourceWithTwoPoints", "prog.tar.q7", std::nullopt, "prog.tar.q7", "prog.COM", "prog.LIB"},
        NamingCase{"TargetWithoutExtension", "prog.txt", "out", "prog.txt", "out.COM", "out.LIB"},
        // A typed extension stays as typed, whatever the kind.
        NamingCase{"TargetWithItsOwnExtension", "prog", "out.bin", "prog.q7", "out.bin", "out.bin"},
        NamingCase{"TargetExtensionInLowerCase", "prog", "out.com", "prog.q7", "out.com", "out.com"},
        NamingCase{"TargetEndingInAPoint", "prog", "out.", "prog.q7", "out.COM", "out.LIB"},
        // A point in a directory is not an extension of the file.
        NamingCase{"TargetWithAPointOnlyInItsFolder", "prog", "..\\out", "prog.q7", "..\\outCOM", "..\\outLIB"},
        NamingCase{"TargetInAFolderWithItsOwnExtension", "prog", "bin\\out.x", "prog.q7", "bin\\out.x",
                   "bin\\out.x"},
        // The point of ".." counts: the source is used as is.
        NamingCase{"SourceInTheParentFolder", "..\\src\\prog", std::nullopt, "..\\src\\prog", ".COM", ".LIB"}),
    test::CaseName());

}  // namespace
}  // namespace q7
