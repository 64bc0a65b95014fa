// Typed text as key-press character codes: one 16-bit code per character.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace player {

// The character codes of the UTF-8 text `text`, in order, one per character. A
// character above U+FFFF, which no 16-bit code carries, and any byte that does not
// belong to a well-formed character are dropped. Codes above 0x7FFF come out negative,
// the 16-bit unit carried in a signed number.
std::vector<std::int16_t> key_codes_from_text(std::string_view text);

}  // namespace player
