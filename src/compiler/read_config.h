#pragma once
#include <stdexcept>
#include <string>

namespace q7 {

struct Context;

// A key line of the configuration file that is neither "module" nor
// "library". Thrown by ReadConfig; the driver prints Report() and stops.
class ConfigError : public std::runtime_error {
 public:
  explicit ConfigError(std::string key) : std::runtime_error("invalid cfg parameter"), key_(std::move(key)) {}
  const std::string& Key() const { return key_; }
  // "\ninvalid cfg parameter \"KEY\"\n"
  std::string Report() const;

 private:
  std::string key_;
};

// Reads pairs of lines (key, then directory list) into ctx.ModulePath and
// ctx.LibraryPath. A file that cannot be opened is silently ignored.
void ReadConfig(Context& ctx, const std::string& fileName);

}  // namespace q7
