// Typed UTF-8 text to key-press character codes.
#include "text_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace player {
namespace {

TEST(TextInputTest, GivesOneCodePerCharacterInOrder) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::int16_t> codes;
  } cases[] = {
      {"one ASCII character", "+", {'+'}},
      {"several in one event", "-*/ .", {'-', '*', '/', ' ', '.'}},
      {"two-byte character", "\xC3\xA9", {0x00E9}},
      {"three-byte character above 0x7FFF comes out negative",
       "\xE2\x82\xAC",
       {static_cast<std::int16_t>(0x20AC)}},
      {"last 16-bit code", "\xEF\xBF\xBF", {-1}},
      {"non-BMP character dropped, neighbours kept",
       "a\xF0\x9F\x98\x80"
       "b",
       {'a', 'b'}},
      {"empty text", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key_codes_from_text(c.text), c.codes) << c.what;
  }
}

TEST(TextInputTest, DropsBytesThatFormNoCharacter) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::int16_t> codes;
  } cases[] = {
      {"stray continuation byte", "\x80+", {'+'}},
      {"sequence cut short by an ASCII character", "\xE2\x82+", {'+'}},
      {"sequence cut short at the end", ",\xC3", {','}},
      {"overlong form of '/'", "\xC0\xAF.", {'.'}},
      {"encoded surrogate", "\xED\xA0\x80*", {'*'}},
      {"byte that never leads", "\xFF-", {'-'}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key_codes_from_text(c.text), c.codes) << c.what;
  }
}

}  // namespace
}  // namespace player
