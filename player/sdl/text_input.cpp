#include "text_input.h"

#include <cstddef>

namespace player {
namespace {

constexpr char32_t kLargestSixteenBitCode = 0xFFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

// The number of bytes of the UTF-8 sequence led by `lead`, with the payload bits of the
// lead byte and the smallest code point that needs that many bytes; 0 bytes for a byte
// that cannot lead one.
struct SequenceStart {
  int bytes;
  char32_t payload;
  char32_t smallest;
};

SequenceStart sequence_start(unsigned char lead) {
  if (lead < 0x80) {
    return {1, lead, 0};
  }
  if ((lead & 0xE0) == 0xC0) {
    return {2, static_cast<char32_t>(lead & 0x1F), 0x80};
  }
  if ((lead & 0xF0) == 0xE0) {
    return {3, static_cast<char32_t>(lead & 0x0F), 0x800};
  }
  if ((lead & 0xF8) == 0xF0) {
    return {4, static_cast<char32_t>(lead & 0x07), 0x10000};
  }
  return {0, 0, 0};
}

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

std::vector<std::int16_t> key_codes_from_text(std::string_view text) {
  const auto byte = [text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  std::vector<std::int16_t> codes;
  std::size_t at = 0;
  while (at < text.size()) {
    const SequenceStart start = sequence_start(byte(at));
    char32_t code_point = start.payload;
    std::size_t end = at + 1;
    // A sequence cut short ends at the first byte that does not continue it, which then
    // starts the next one.
    while (end < at + static_cast<std::size_t>(start.bytes) && end < text.size() &&
           is_continuation(byte(end))) {
      code_point = (code_point << 6) | (byte(end) & 0x3F);
      ++end;
    }
    const bool well_formed = end == at + static_cast<std::size_t>(start.bytes) &&
                             code_point >= start.smallest &&
                             (code_point < kFirstSurrogate || code_point > kLastSurrogate);
    if (well_formed && code_point <= kLargestSixteenBitCode) {
      codes.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(code_point)));
    }
    at = end;
  }
  return codes;
}

std::optional<std::int16_t> control_character(char32_t key, bool control) {
  constexpr char32_t kEscape = 27;
  constexpr char32_t kReturn = 13;
  constexpr char32_t kTab = 9;
  constexpr char32_t kBackSpace = 8;
  constexpr char32_t kDelete = 127;
  constexpr char32_t kLowFiveBits = 0x1F;
  const auto code = [](char32_t character) {
    return std::optional<std::int16_t>(static_cast<std::int16_t>(character));
  };
  if (key == kEscape || key == kReturn || key == kTab || key == kBackSpace) {
    return code(key);
  }
  if (!control) {
    return std::nullopt;
  }
  if ((key >= U'@' && key < kDelete) || key == U' ') {
    return code(key & kLowFiveBits);
  }
  if (key == U'2') {
    return code(0);
  }
  if (key >= U'3' && key <= U'7') {
    return code(key - U'3' + kEscape);
  }
  if (key == U'8') {
    return code(kDelete);
  }
  if (key == U'/') {
    return code(U'_' & kLowFiveBits);
  }
  return std::nullopt;
}

}  // namespace player
