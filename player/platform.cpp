#include "platform.h"

namespace player {

std::u16string key_character(std::int16_t code) {
  // The code is the character's 16-bit unit, carried in a signed number.
  return std::u16string(1, static_cast<char16_t>(static_cast<std::uint16_t>(code)));
}

}  // namespace player
