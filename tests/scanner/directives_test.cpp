#include "scanner/directives.h"

#include <gtest/gtest.h>

#include "scanner/scan_session.h"

namespace q7 {
namespace {

using test::ScanSession;

// "R1024 A2048 S10 3+ C- D- I- J- O+ U+ V+" for the defaults.
std::string Render(const Options& o) {
  auto flag = [](const char* name, bool on) { return std::string(" ") + name + (on ? "+" : "-"); };
  return "R" + std::to_string(o.R) + " A" + std::to_string(o.A) + " S" + std::to_string(o.S) + flag("3", o.Option3) +
         flag("C", o.C) + flag("D", o.D) + flag("I", o.I) + flag("J", o.J) + flag("O", o.O) + flag("U", o.U) +
         flag("V", o.V);
}

struct DirectiveCase {
  std::string source;
  std::string options;  // as Render gives them after the source
};

TEST(Directives, SetOptionsAndLeaveTheTokenAfterTheComment) {
  const std::vector<DirectiveCase> cases = {
      {"{ $V-}", "R1024 A2048 S10 3+ C- D- I- J- O+ U+ V+"},
      {"{$V-,O-,3-}", "R1024 A2048 S10 3- C- D- I- J- O- U+ V-"},
      {"{$R 512,S 4}", "R512 A2048 S4 3+ C- D- I- J- O+ U+ V+"},
      {"{$I+,J+,D+,A 0}", "R1024 A0 S10 3+ C- D+ I+ J+ O+ U+ V+"},
      {"{$V+ ,O-}", "R1024 A2048 S10 3+ C- D- I- J- O+ U+ V+"},
      {"{$D+ ,O-}", "R1024 A2048 S10 3+ C- D+ I- J- O+ U+ V+"},
      {"{$V-}{$VX+}", "R1024 A2048 S10 3+ C- D- I- J- O+ U+ V+"},
      {"{$VX-}", "R1024 A2048 S10 3+ C- D- I- J- O+ U+ V-"},
      {"{$3-}", "R1024 A2048 S10 3- C- D- I- J- O+ U+ V+"},
      {"{$3-}{$3+}", "R1024 A2048 S10 3+ C- D- I- J- O+ U+ V+"},
      {"{$U-}{$C+}", "R1024 A2048 S10 3+ C+ D- I- J- O+ U+ V+"},
      {"{$C+}{$C-}", "R1024 A2048 S10 3+ C- D- I- J- O+ U+ V+"},
      {"{$C+,U-}", "R1024 A2048 S10 3+ C+ D- I- J- O+ U- V+"},
      {"{$R 0}", "R0 A2048 S10 3+ C- D- I- J- O+ U+ V+"},
      {"{$S 0x20}", "R1024 A2048 S32 3+ C- D- I- J- O+ U+ V+"},
      {"{$R 70000}", "R4464 A2048 S10 3+ C- D- I- J- O+ U+ V+"},
      {"{$A 0b101 the rest is comment text}", "R1024 A5 S10 3+ C- D- I- J- O+ U+ V+"},
      // "*" inverts; turning C on still turns U on.
      {"{$O*}", "R1024 A2048 S10 3+ C- D- I- J- O- U+ V+"},
      {"{$O*,O*}", "R1024 A2048 S10 3+ C- D- I- J- O+ U+ V+"},
      {"{$U-}{$C*}", "R1024 A2048 S10 3+ C+ D- I- J- O+ U+ V+"},
      {"{$V '-'}", "R1024 A2048 S10 3+ C- D- I- J- O+ U+ V-"},
      // "R1024" is one identifier; the value token is read after the comment
      // that the "}" opens.
      {"{$R1024} swallowed } 7 rest}", "R7 A2048 S10 3+ C- D- I- J- O+ U+ V+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("source: " + c.source);
    ScanSession s(c.source + " 9");
    EXPECT_EQ(s.ScanAll(), std::vector<std::string>{"num:9"});
    EXPECT_EQ(Render(s.ctx().options), c.options);
  }
}

TEST(Directives, ReportErrorsAfterTheValueToken) {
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
    SCOPED_TRACE("source: " + source.substr(0, 20));
    ScanSession s(source + " x");
    EXPECT_EQ(s.ScanUntilError(), error);
  }
}

TEST(Directives, EarlierDirectivesOfAFailingListStayInForce) {
  ScanSession s("{$V-,X+} x");
  EXPECT_EQ(s.ScanUntilError(), "unknown directive @1:7");
  EXPECT_FALSE(s.ctx().options.V);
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
  EXPECT_FALSE(option);
}

TEST(DirectiveNumber, TakesSixteenBitDecimalText) {
  test::ScannerParts t;
  EXPECT_EQ(DirectiveNumber(*t, "0"), 0);
  EXPECT_EQ(DirectiveNumber(*t, "4464"), 4464);
  EXPECT_EQ(DirectiveNumber(*t, "65535"), 65535);
  for (const char* bad : {"", "12a", "-1", "65536"}) {
    EXPECT_EQ(test::ErrorFrom([&] { DirectiveNumber(*t, bad); }), "illegal number format") << bad;
  }
}

}  // namespace
}  // namespace q7
