/*
 * Drives the scanner over a scratch file and turns tokens and errors into short strings that tests
 * can compare. The constructor opens the source, after which a test may change options before it
 * asks for tokens. ScanAll collects descriptions up to the end token, and ScanUntilError runs the
 * same loop for the error that stops it.
 */
#include "scanner/scan_session.h"
#include "scanner/reader.h"

#include <gtest/gtest.h>

#include "scanner/scanner.h"

namespace q7::test {

// dir_ is declared before path_, so the folder exists when this initializer writes into it.
ScanSession::ScanSession(const std::string& text) : path_(dir_.Write("src.q7", text).string()) {
  OpenSource(ctx(), path_);
}

std::string ScanSession::WriteBeside(const std::string& name, const std::string& text) const {
  return dir_.Write(name, text).string();
}

void ScanSession::EnterSubroutine() { ctx().InsideSubroutine = true; }

std::vector<std::string> ScanSession::ScanAll() {
  std::vector<std::string> tokens;
  // A bound, so that a scanner that stops advancing fails instead of hanging.
  for (int i = 0; i < 100000; ++i) {
    // The token is overwritten by each call, so it is described before the next one.
    NextToken(ctx());
    if (ctx().token.Class == tkEnd) return tokens;
    tokens.push_back(Describe(ctx().token));
  }
  ADD_FAILURE() << "no end token";
  return tokens;
}

std::string ScanSession::ScanUntilError() {
  return ErrorFrom([this] { ScanAll(); });
}

std::string Describe(const Token& token) {
  std::string kind;
  switch (token.Class) {
    case tkNone: kind = "none"; break;
    case tkDelimiter: kind = "delim"; break;
    case tkIdent: kind = "id"; break;
    case tkNumber: kind = "num"; break;
    case tkKeyword: kind = "kw" + std::to_string(token.KeywordIndex); break;
    case tkString: kind = "str"; break;
    case tkEnd: kind = "end"; break;
  }
  // The number's text is always its value in decimal.
  if (token.Class == tkNumber) {
    // Checked here, so that every number token a test describes is covered.
    EXPECT_EQ(token.Text, std::to_string(token.Number));
  }
  // An index left over on another kind of token shows up as "id!kw36:x" and makes the comparison
  // fail.
  if (token.Class != tkKeyword && token.KeywordIndex != 0) kind += "!kw" + std::to_string(token.KeywordIndex);
  return kind + ":" + token.Text.str();
}

std::string Describe(const CompileError& error) {
  // The position is optional and must be tested before it is read.
  if (!error.Where()) return error.Message();
  return error.Message() + " @" + std::to_string(error.Where()->line) + ":" + std::to_string(error.Where()->column);
}

}  // namespace q7::test
