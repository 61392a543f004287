#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace dosrun {

// A map file that cannot be read or has a line not in its format.
class MapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The compiler's map of a program: one symbol per line,
//   ADDRESS SIZE KIND NAME
// with ADDRESS the offset in the program's segment and SIZE its bytes, both
// hexadecimal (a trailing "h" allowed on the address), KIND a word (var, const and data name data; anything
// else, such as sub, names code), then the name; words after it are
// ignored. Blank lines and lines starting with "#" or ";" are comments.
class SymbolMap {
 public:
  static SymbolMap Load(const std::string& file);
  // Adds one line of the format above; throws MapError with `where` in front.
  void AddLine(const std::string& line, const std::string& where);

  // "putn" at a routine's first byte, "putn+1A" inside it (hex), for the
  // code symbol that holds the offset; nothing elsewhere.
  std::optional<std::string> Describe(uint16_t offset) const;

 private:
  struct Symbol {
    uint32_t size;
    std::string name;
  };
  std::map<uint16_t, Symbol> code_;  // by address
};

}  // namespace dosrun
