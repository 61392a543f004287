#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace q7lib {

// "0017h": offsets and addresses as the listing shows them.
std::string HexWord(std::size_t value);

// "1Bh": one byte.
std::string HexByte(unsigned value);

// A stored name made printable: code page 866 Cyrillic letters become
// UTF-8, other bytes outside printable ASCII become \xNN, and a backslash
// is doubled so that the escapes stay unambiguous.
std::string DisplayName(std::string_view raw);

}  // namespace q7lib
