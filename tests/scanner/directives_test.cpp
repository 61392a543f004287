/*
 * Runs directive comments through the real scanner and looks at the options they leave behind,
 * then calls SetToggle and DirectiveNumber directly. Changes turns the options into a short text
 * of differences, which the table rows compare. Error rows compare the message with the look-ahead
 * position at which it was raised. A fresh session for each row keeps one row's options out of the
 * next.
 */
#include "scanner/directives.h"

#include <gtest/gtest.h>

#include "scanner/scan_session.h"

namespace q7 {
namespace {

using test::ScanSession;

// The options that differ from the defaults ("R512 S4 V-"); "defaults"
// when none does, so that a row shows only what its directive changed.
std::string Changes(const Options& o) {
  Options d;
  SetDefaults(d);
  std::string text;
  auto add = [&text](bool differs, const std::string& item) {
    if (differs) text += (text.empty() ? "" : " ") + item;
  };
  auto flag = [](const char* name, bool on) { return std::string(name) + (on ? "+" : "-"); };
  // The order of these calls fixes the order in the text, whatever the order in the source:
  // "{$V-,O-,3-}" gives "3- O- V-".
  add(o.R != d.R, "R" + std::to_string(o.R));
  add(o.A != d.A, "A" + std::to_string(o.A));
  add(o.S != d.S, "S" + std::to_string(o.S));
  add(o.Option3 != d.Option3, flag("3", o.Option3));
  add(o.C != d.C, flag("C", o.C));
  add(o.D != d.D, flag("D", o.D));
  add(o.I != d.I, flag("I", o.I));
  add(o.J != d.J, flag("J", o.J));
  add(o.O != d.O, flag("O", o.O));
  add(o.U != d.U, flag("U", o.U));
  add(o.V != d.V, flag("V", o.V));
  return text.empty() ? "defaults" : text;
}

struct DirectiveCase {
  std::string source;
  std::string options;  // as Changes gives them after the source
};

TEST(Directives, SetOptionsAndLeaveTheTokenAfterTheComment) {
  // The rows show that a "$" must follow the brace directly, that only the first letter of a name
  // counts ("VX-" is V-), and that a blank after a value ends the list, so ",O-" is then comment
  // text. Turning C on turns U on as well, but a later U- still holds. Numbers wrap at 65536:
  // 70000 becomes 4464.
  const std::vector<DirectiveCase> cases = {
      {"{ $V-}", "defaults"},
      {"{$V-,O-,3-}", "3- O- V-"},
      {"{$R 512,S 4}", "R512 S4"},
      {"{$I+,J+,D+,A 0}", "A0 D+ I+ J+"},
      {"{$V+ ,O-}", "defaults"},
      {"{$D+ ,O-}", "D+"},
      {"{$V-}{$VX+}", "defaults"},
      {"{$VX-}", "V-"},
      {"{$3-}", "3-"},
      {"{$3-}{$3+}", "defaults"},
      {"{$U-}{$C+}", "C+"},
      {"{$C+}{$C-}", "defaults"},
      {"{$C+,U-}", "C+ U-"},
      {"{$R 0}", "R0"},
      {"{$S 0x20}", "S32"},
      {"{$R 70000}", "R4464"},
      {"{$A 0b101 the rest is comment text}", "A5"},
      // "*" inverts; turning C on still turns U on.
      {"{$O*}", "O-"},
      {"{$O*,O*}", "defaults"},
      {"{$U-}{$C*}", "C+"},
      {"{$V '-'}", "V-"},
      // "R1024" is one identifier; the value token is read after the comment
      // that the "}" opens.
      {"{$R1024} swallowed } 7 rest}", "R7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("source: " + c.source);
    // The trailing 9 must be the one token that comes out, which shows that the rest of the
    // comment was skipped and nothing after it was lost.
    ScanSession s(c.source + " 9");
    EXPECT_EQ(s.ScanAll(), std::vector<std::string>{"num:9"});
    EXPECT_EQ(Changes(s.ctx().options), c.options);
  }
}

TEST(Directives, ReportErrorsAfterTheValueToken) {
  // Columns start at 0 and name the character after the value token: in "{$R -5}" the value is "-"
  // at 4, so the error is at 5. In the nested row, list n has its R at column 3n - 1, so column 50
  // belongs to list 17.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{$R -5}", "unknown directive @1:5"},
      {"{$R+}", "unknown directive @1:4"},
      {"{$S*}", "unknown directive @1:4"},
      {"{$V 1}", "unknown directive @1:5"},
      {"{$C 0x1}", "unknown directive @1:7"},
      {"{$V++}", "unknown directive @1:5"},
      {"{$V on}", "unknown directive @1:6"},
      {"{$v+}", "unknown directive @1:4"},
      {"{$X+}", "unknown directive @1:4"},
      {"{$V?}", "illegal directive toggle @1:4"},
      {"{$V;}", "illegal directive toggle @1:4"},
      {"{$V ''}", "illegal directive toggle @1:6"},
      {"x\r\n{$3x}", "invalid numer @2:5"},
      // A value that opens a comment holding another list, again and again.
      {"{" + [] { std::string s; for (int i = 0; i < 100000; ++i) s += "$R}"; return s; }(),
       "directives nested too deep @1:50"},
  };
  for (const auto& [source, error] : cases) {
    // The nested source is about 300000 characters long, so the trace shows only its start.
    SCOPED_TRACE("source: " + source.substr(0, 20));
    ScanSession s(source + " x");
    EXPECT_EQ(s.ScanUntilError(), error);
  }
}

TEST(Directives, EarlierDirectivesOfAFailingListStayInForce) {
  ScanSession s("{$V-,X+} x");
  EXPECT_EQ(s.ScanUntilError(), "unknown directive @1:7");
  EXPECT_FALSE(s.ctx().options.V);
  // O is not in the list and keeps its default, on.
  EXPECT_TRUE(s.ctx().options.O);
}

TEST(SetToggle, SwitchesOnOffOrInverts) {
  test::ScannerParts t;
  bool option = false;
  SetToggle(*t, option, '+');
  EXPECT_TRUE(option);
  SetToggle(*t, option, '*');
  EXPECT_FALSE(option);
  SetToggle(*t, option, '*');
  EXPECT_TRUE(option);
  SetToggle(*t, option, '-');
  EXPECT_FALSE(option);
  EXPECT_EQ(test::ErrorFrom([&] { SetToggle(*t, option, '/'); }), "illegal directive toggle");
  // A refused character leaves the option as it was.
  EXPECT_FALSE(option);
}

TEST(DirectiveNumber, TakesSixteenBitDecimalText) {
  test::ScannerParts t;
  EXPECT_EQ(DirectiveNumber(*t, "0"), 0);
  EXPECT_EQ(DirectiveNumber(*t, "4464"), 4464);
  EXPECT_EQ(DirectiveNumber(*t, "65535"), 65535);
  // 65536 is refused here although the scanner accepts larger numbers, because a number token's
  // text is its value after wrapping: 70000 in a source arrives as "4464".
  for (const char* bad : {"", "12a", "-1", "65536"}) {
    EXPECT_EQ(test::ErrorFrom([&] { DirectiveNumber(*t, bad); }), "illegal number format") << bad;
  }
}

}  // namespace
}  // namespace q7
