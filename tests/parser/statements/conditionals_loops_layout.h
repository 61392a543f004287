#pragma once
// Source layouts for the tests of conditionals and loops: they put the
// variables and the code at fixed addresses, so that the bytes of a statement
// can be compared with a listing as it stands.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "parser/statements/program_bytes.h"

namespace q7::test {

// x, y and z at 0300h, 0302h and 0304h; the body of main starts at 030Ch.
inline constexpr uint16_t kMainBody = 0x30C;
inline std::string WithGlobalsAt300(const std::string& body) {
  return "MODULE m\n"
         "VAR pad[496];      { 0110h..02FFh, after the 16 bytes of start-up code }\n"
         "VAR x, y, z;\n"
         "SUB main\n" +
         body + "\nRET\nEND\n";
}

// The exit code of a subroutine without parameters in the dynamic model.
inline const std::string kExitCode = "83 ED FE FF 66 FE";

// A module whose main holds the body on line 4 (its first character is in
// column 2), with global variables x, y and z.
inline std::string MainBody(const std::string& body) {
  return "MODULE m\nVAR x, y, z;\nSUB main\n" + body + "\nRET\nEND\n";
}

// The statements of main with the bytes of their code; main's exit code
// follows them and ends the image.
struct Listing {
  std::string body;
  std::string bytes;
};

// Compiles each body into the layout of WithGlobalsAt300 and compares.
inline void ExpectListings(std::span<const Listing> listings) {
  for (const Listing& l : listings) {
    std::string expected = Bytes(l.bytes + " " + kExitCode);
    CompileResult r = CompileText(WithGlobalsAt300(l.body));
    EXPECT_EQ(TailFrom(r, kMainBody), expected) << l.body;
  }
}

}  // namespace q7::test
