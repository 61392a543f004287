/*
 * Writes small configuration files to a scratch folder, has ReadConfig apply them to a test
 * context and checks the two paths it sets. The file is read as pairs of lines, a key and then its
 * value, where a later pair replaces an earlier one of the same key. An unknown key raises a
 * ConfigError that carries the key and the finished report, while nothing is written to the
 * context's output.
 */
#include <gtest/gtest.h>

#include "support/case_name.h"

#include "compiler/read_config.h"
#include "support/test_context.h"
#include "support/test_support.h"

namespace q7 {
namespace {

// The text in what becomes the test's name through CaseNameOf, so it must differ between the cases
// of one suite.
struct ConfigCase {
  const char* what;
  std::string content;
  std::string modulePath;
  std::string libraryPath;
};

// GoogleTest finds this by argument type and prints the short label for a failing case.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.what; }

class ReadConfigPairs : public testing::TestWithParam<ConfigCase> {};

TEST_P(ReadConfigPairs, SetsThePaths) {
  const ConfigCase& c = GetParam();
  test::ScratchDir dir;
  test::TestContext t;
  ReadConfig(*t, dir.Write("q7x86.cfg", c.content).string());
  EXPECT_EQ(t->ModulePath, c.modulePath);
  EXPECT_EQ(t->LibraryPath, c.libraryPath);
  EXPECT_EQ(t.out.str(), "");
}

// A last key without a value line still counts and sets an empty value, so value_line_missing
// loses its earlier "a". In the long case the 45 characters beyond 255 are dropped, not read as
// the next key, since the library pair after them still works.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadConfigPairs,
    testing::Values(ConfigCase{"lf", "module\nsrc;..\\mods\nlibrary\nC:\\q7\\lib\n", "src;..\\mods", "C:\\q7\\lib"},
                    ConfigCase{"crlf", "module\r\nsrc\r\nlibrary\r\nlib\r\n", "src", "lib"},
                    ConfigCase{"no_final_line_end", "library\nlib", "", "lib"},
                    ConfigCase{"cr_at_the_very_end", "library\r\nlib\r", "", "lib"},
                    ConfigCase{"later_pair_wins", "module\na\nmodule\nb\n", "b", ""},
                    ConfigCase{"value_line_missing", "module\na\nlibrary\nb\nmodule\n", "", "b"},
                    ConfigCase{"value_kept_with_blanks", "module\n a ; b \n", " a ; b ", ""},
                    ConfigCase{"end_of_text_byte", "module\na\n\x1A" "garbage\n", "a", ""},
                    ConfigCase{"empty_file", "", "", ""},
                    ConfigCase{"long_value_cut_at_255", "module\n" + std::string(300, 'v') + "\nlibrary\nl\n",
                               std::string(255, 'v'), "l"}),
    [](const testing::TestParamInfo<ConfigCase>& info) { return test::CaseNameOf(info.param.what); });

struct BadKeyCase {
  const char* what;
  std::string content;
  std::string key;
};

void PrintTo(const BadKeyCase& c, std::ostream* os) { *os << c.what; }

class ReadConfigBadKey : public testing::TestWithParam<BadKeyCase> {};

TEST_P(ReadConfigBadKey, ThrowsNamingTheKey) {
  const BadKeyCase& c = GetParam();
  test::ScratchDir dir;
  test::TestContext t;
  // Caught by hand because both the key and the report of the error are checked.
  try {
    ReadConfig(*t, dir.Write("q7x86.cfg", c.content).string());
    FAIL() << "no error for key \"" << c.key << "\"";
  } catch (const ConfigError& e) {
    EXPECT_EQ(e.Key(), c.key);
    EXPECT_EQ(e.Report(), "\ninvalid cfg parameter \"" + c.key + "\"\n");
  }
  EXPECT_EQ(t.out.str(), "") << "the driver prints the report, not the reader";
}

// Keys must match exactly, including case and blanks. After a complete pair the next line is a key
// again, so an empty line there is reported as the empty key.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadConfigBadKey,
    testing::Values(BadKeyCase{"capital", "Module\nsrc\n", "Module"},
                    BadKeyCase{"empty_line_after_last_pair", "module\nsrc\n\n", ""},
                    BadKeyCase{"trailing_blank", "library \nlib\n", "library "},
                    BadKeyCase{"after_a_good_pair", "module\nsrc\nlibraries\nlib\n", "libraries"},
                    BadKeyCase{"long_key_cut_at_255", std::string(300, 'k') + "\nx\n", std::string(255, 'k')}),
    [](const testing::TestParamInfo<BadKeyCase>& info) { return test::CaseNameOf(info.param.what); });

// The path set beforehand must survive, which shows that the reader does not clear the settings
// when there is no file.
TEST(ReadConfig, IgnoresAMissingFile) {
  test::ScratchDir dir;
  test::TestContext t;
  t->ModulePath = "kept";
  ReadConfig(*t, (dir.path() / "q7x86.cfg").string());
  EXPECT_EQ(t->ModulePath, "kept");
  EXPECT_EQ(t->LibraryPath, "");
}

// Pairs take effect as they are read: module is set before the bad key throws, and the library
// pair behind it is never reached.
TEST(ReadConfig, EarlierPairsStayWhenALaterKeyIsBad) {
  test::ScratchDir dir;
  test::TestContext t;
  EXPECT_THROW(ReadConfig(*t, dir.Write("q7x86.cfg", "module\nsrc\nbad\nx\nlibrary\nlib\n").string()),
               ConfigError);
  EXPECT_EQ(t->ModulePath, "src");
  EXPECT_EQ(t->LibraryPath, "");
}

}  // namespace
}  // namespace q7
