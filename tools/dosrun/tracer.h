#pragma once
#include <cstdint>
#include <memory>
#include <ostream>

#include "dosrun/machine.h"

namespace dosrun {

// Writes one line per executed instruction, before it runs: CS:IP, its
// bytes, its disassembly and the registers.
class Tracer {
 public:
  explicit Tracer(std::ostream& out);
  ~Tracer();
  Tracer(const Tracer&) = delete;
  Tracer& operator=(const Tracer&) = delete;

  void Trace(const Machine& machine, uint32_t linearAddress);

 private:
  std::ostream& out_;
  struct Disassembler;
  std::unique_ptr<Disassembler> disassembler_;
};

}  // namespace dosrun
