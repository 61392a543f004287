#pragma once
#include <cstdio>
#include <string>

namespace bench {

// One figure of the shared table, printed as
// ROW<TAB>figure<TAB>ours<TAB>peer<TAB>peer value<TAB>ratio<TAB>goal<TAB>met
// (met is yes, no or - when the figure has no goal).
inline void PrintRow(const std::string& figure, const std::string& ours, const std::string& peer,
                     const std::string& peerValue, const std::string& ratio, const std::string& goal,
                     const std::string& met) {
  std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", figure.c_str(), ours.c_str(), peer.c_str(), peerValue.c_str(),
              ratio.c_str(), goal.c_str(), met.c_str());
  std::fflush(stdout);
}

inline std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

inline std::string Milliseconds(double seconds) { return Format("%.3f ms", seconds * 1e3); }

}  // namespace bench
