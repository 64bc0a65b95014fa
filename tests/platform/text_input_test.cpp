// Typed UTF-8 text to key-press character codes.
#include "text_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace player {
namespace {

// Each decoded character gives one code, in order; é gives 0xE9, U+FFFF is -1 once stored in
// int16_t, and a character beyond 16 bits is dropped while its neighbours are kept.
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

// Bytes that form no complete, shortest, non-surrogate sequence give no code, and decoding resumes
// at once, so the following ASCII character still comes through.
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

TEST(TextInputTest, KeysThatTypeNoTextGiveTheirControlCharacters) {
  const struct {
    const char* what;
    char32_t key;
    bool control;
    std::optional<std::int16_t> code;
  } cases[] = {
      {"Esc", 27, false, 27},
      {"Return", 13, false, 13},
      {"Tab", 9, false, 9},
      {"BackSpace", 8, false, 8},
      {"Ctrl+Esc", 27, true, 27},
      {"Ctrl+[ is ESC", U'[', true, 27},
      {"Ctrl+A", U'a', true, 1},
      {"Ctrl+Z", U'z', true, 26},
      {"Ctrl+backslash", U'\\', true, 28},
      {"Ctrl+]", U']', true, 29},
      {"Ctrl+space", U' ', true, 0},
      {"Ctrl+2", U'2', true, 0},
      {"Ctrl+3 is ESC", U'3', true, 27},
      {"Ctrl+7", U'7', true, 31},
      {"Ctrl+8", U'8', true, 127},
      {"Ctrl+/", U'/', true, 31},
      {"a letter types text", U'a', false, std::nullopt},
      {"[ types text", U'[', false, std::nullopt},
      {"the space bar types text", U' ', false, std::nullopt},
      {"Ctrl+1 yields no character", U'1', true, std::nullopt},
      {"Ctrl+9 yields no character", U'9', true, std::nullopt},
      {"Ctrl+e acute yields no character", 0xE9, true, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(control_character(c.key, c.control), c.code) << c.what;
  }
}

}  // namespace
}  // namespace player
