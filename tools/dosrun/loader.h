#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dosrun/machine.h"

namespace dosrun {

// A program that cannot be loaded: too big, or a command tail too long.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command tail as DOS stores it at PSP:81h: each argument preceded by
// one blank. Throws LoadError when it exceeds the 126 bytes DOS has room for.
std::string BuildCommandTail(const std::vector<std::string>& arguments);

// Prepares the machine as DOS prepares it for a .COM program: vector table
// and stubs, BIOS tick count, environment, PSP with the command tail, the
// image at 100h, and CS=DS=ES=SS at the program segment with SP=FFFEh and
// the word 0000h on top of the stack. Throws LoadError for an image that
// does not fit its segment.
void LoadComProgram(Machine& machine, const std::vector<uint8_t>& image,
                    const std::string& commandTail, const std::string& programName,
                    uint32_t ticks);

}  // namespace dosrun
