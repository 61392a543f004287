#pragma once
#include <cstdint>
#include <string>

namespace dosrun {

// What a DOS or BIOS service asks of the run once it has done its work.
struct ServiceOutcome {
  enum class Kind { Resume, Exit, NotProvided };
  Kind kind = Kind::Resume;
  uint8_t exitCode = 0;
  std::string service;  // for NotProvided: "INT 21h function 5Bh"

  static ServiceOutcome Resume() { return {}; }
  static ServiceOutcome Exit(uint8_t code) { return {Kind::Exit, code, {}}; }
  static ServiceOutcome NotProvided(std::string what) {
    return {Kind::NotProvided, 0, std::move(what)};
  }
};

// "INT 21h", "INT 21h function 5Bh" or "INT 21h function 44h subfunction
// 01h", in the form of the fault messages.
std::string ServiceName(uint8_t vector);
std::string ServiceName(uint8_t vector, uint8_t function);
std::string ServiceName(uint8_t vector, uint8_t function, uint8_t subfunction);

}  // namespace dosrun
