#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dosrun {

// A debug file that cannot be read, or is not in the form q7c -g writes.
class DebugFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The registers and memory a caller chain is found from.
struct FrameRegisters {
  uint32_t ip = 0, sp = 0, bp = 0;
};
using WordReader = std::function<uint16_t(uint32_t offset)>;  // in the program's segment

// What the ELF file that q7c -g writes tells about a program: the source
// line and subroutine of an address, and the chain of callers, found
// through its .debug_frame rules. Only the forms q7c writes are read.
class SourcePlaces {
 public:
  // Throws DebugFileError.
  static SourcePlaces Load(const std::string& file);
  // Also from bytes (for the tests).
  static SourcePlaces Parse(const std::vector<uint8_t>& elf, const std::string& name);

  // True when the file describes exactly this image.
  bool Describes(const std::vector<uint8_t>& image) const { return image == image_; }

  // "dz.q7:5" for an offset of the program's segment; nothing outside the line table.
  std::optional<std::string> Line(uint32_t offset) const;
  // "ratio" for an offset inside it.
  std::optional<std::string> Routine(uint32_t offset) const;
  // "dz.q7:5 in ratio, called from main at dz.q7:9", or nothing when the
  // address has no line.
  std::optional<std::string> Describe(FrameRegisters at, const WordReader& read) const;

 private:
  struct Row {
    uint32_t address;
    uint32_t end;  // of its sequence's row: the next row's address
    std::string place;
  };
  struct Fde {
    uint32_t low, high;
    std::vector<uint8_t> program;
  };
  struct Symbol {
    uint32_t size;
    std::string name;
  };
  void ReadLines(const std::vector<uint8_t>& section);
  void ReadFrames(const std::vector<uint8_t>& section);
  // The caller's registers; nothing at the end of the chain.
  std::optional<FrameRegisters> Unwind(const FrameRegisters& at, const WordReader& read) const;

  std::vector<uint8_t> image_;
  std::vector<Row> rows_;  // by address
  std::vector<Fde> fdes_;
  std::map<uint32_t, Symbol> functions_;
};

}  // namespace dosrun
