#pragma once
#include <cstdint>
#include <memory>
#include <ostream>

#include "dosrun/machine.h"
#include "dosrun/source_places.h"
#include "dosrun/symbol_map.h"
#include "dosrun/trace_disassembler.h"

namespace dosrun {

// Writes one line per executed instruction, before it runs: CS:IP, its
// bytes, its disassembly and the registers, then, with a map, the routine
// of the program that holds it ("<putn+1A>"), and with debug information
// its source line ("dz.q7:5").
class Tracer {
 public:
  explicit Tracer(std::ostream& out, const SymbolMap* symbols = nullptr, const SourcePlaces* places = nullptr);
  ~Tracer();
  Tracer(const Tracer&) = delete;
  Tracer& operator=(const Tracer&) = delete;

  void Trace(const Machine& machine, uint32_t linearAddress);

 private:
  std::ostream& out_;
  const SymbolMap* symbols_;
  const SourcePlaces* places_;
  std::unique_ptr<TraceDisassembler> disassembler_;
};

}  // namespace dosrun
