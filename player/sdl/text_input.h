// The characters the keyboard yields as key-press character codes: typed text, one 16-bit
// code per character, and the control characters of keys that type no text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace player {

// The character codes of the UTF-8 text `text`, in order, one per character. A
// character above U+FFFF, which no 16-bit code carries, and any byte that does not
// belong to a well-formed character are dropped. Codes above 0x7FFF come out negative,
// the 16-bit unit carried in a signed number.
std::vector<std::int16_t> key_codes_from_text(std::string_view text);

// The control character that a key press yields, with the key's character as it types
// without Shift (`key`) and whether Control is held, by the X Window System's rules: ESC,
// Return, Tab and BackSpace give 27, 13, 9 and 8; with Control, '@' to '~' and the space
// give their low five bits (Ctrl+A 1, Ctrl+[ 27), '2' 0, '3' to '7' 27 to 31, '8' 127 and
// '/' 31. Nothing for any other key, whose character, if any, comes as text.
std::optional<std::int16_t> control_character(char32_t key, bool control);

}  // namespace player
