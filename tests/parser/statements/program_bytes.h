#pragma once
// Helpers for tests that compile a whole source text and look at its bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "support/compile_source.h"
#include "support/test_support.h"

namespace q7::test {

// A module around the given statements: "MODULE m", the text, "END".
inline std::string Module(const std::string& statements) { return "MODULE m\n" + statements + "\nEND\n"; }

// The report of an error, exactly as the compiler prints it.
inline std::string ErrorAt(int line, int column, const std::string& message, const std::string& file = "prog.q7") {
  return "\n**ERROR** (" + file + ") " + message + " in line " + std::to_string(line) + " column " +
         std::to_string(column) + ".\n";
}

inline std::string WarningAt(int line, int column, const std::string& message,
                             const std::string& file = "prog.q7") {
  return "\n*WARNING* (" + file + ") " + message + " in line " + std::to_string(line) + " column " +
         std::to_string(column) + ".\n";
}

// The image from address on to its end, as spaced hex; the error report when
// the compile failed, so that a failure shows why.
inline std::string TailFrom(const CompileResult& r, uint16_t address) {
  if (!r.ok()) return r.Report();
  return HexOf(r.At(address, 0x10000));
}

// The given number of bytes from address on, or the error report.
inline std::string BytesAt(const CompileResult& r, uint16_t address, std::size_t count) {
  if (!r.ok()) return r.Report();
  return HexOf(r.At(address, count));
}

// Normalises spaced hex ("8f 46 fe") to the form HexOf gives.
inline std::string Bytes(const std::string& spaced) { return HexOf(Hex(spaced)); }

// The address that the call of the 16-byte start-up reaches: main.
inline uint16_t CalledByStartup(const CompileResult& r) {
  std::vector<uint8_t> d = r.At(0x109, 2);
  if (d.size() != 2) return 0;
  return static_cast<uint16_t>(0x10B + (d[0] | (d[1] << 8)));
}

// A module's statements and the image they give from 110h, just after the
// start-up, on.
struct TailCase {
  const char* name;
  std::string statements;
  std::string tail;
  friend void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }
};

inline std::string CompiledTail(const TailCase& c) { return TailFrom(CompileText(Module(c.statements)), 0x110); }

}  // namespace q7::test
