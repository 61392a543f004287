/*
 * Builds the service names used in fault messages; each longer overload appends its own part to
 * the result of the shorter one.
 */
#include "dosrun/service_outcome.h"

#include <cstdio>

namespace dosrun {

namespace {

std::string Hex(const char* label, uint8_t value) {
  // The longest label, " subfunction ", needs 13 + 2 + 1 characters and the terminator, 17 in all.
  char text[24];
  std::snprintf(text, sizeof text, "%s%02Xh", label, value);
  return text;
}

}  // namespace

std::string ServiceName(uint8_t vector) { return Hex("INT ", vector); }

std::string ServiceName(uint8_t vector, uint8_t function) {
  return ServiceName(vector) + Hex(" function ", function);
}

std::string ServiceName(uint8_t vector, uint8_t function, uint8_t subfunction) {
  return ServiceName(vector, function) + Hex(" subfunction ", subfunction);
}

}  // namespace dosrun
