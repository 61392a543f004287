#include "dosrun/service_outcome.h"

#include <cstdio>

namespace dosrun {

std::string ServiceName(uint8_t vector) {
  char text[16];
  std::snprintf(text, sizeof text, "INT %02Xh", vector);
  return text;
}

std::string ServiceName(uint8_t vector, uint8_t function) {
  char text[16];
  std::snprintf(text, sizeof text, " function %02Xh", function);
  return ServiceName(vector) + text;
}

}  // namespace dosrun
