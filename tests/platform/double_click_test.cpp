// Clicks and double clicks judged by press time and place.
#include "double_click.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace player {
namespace {

using Outcome = ClickJudge::Outcome;

// The limit in milliseconds, in the same unsigned type as the press stamps.
constexpr std::uint32_t kTimeLimit = static_cast<std::uint32_t>(kDoubleClickTime.count());

// Presses and releases at the given times and places, all over the picture; the
// outcome of the second press.
Outcome second_press(PointerPress first, PointerPress second) {
  // A fresh judge for each case, so no earlier press can pair with the second.
  ClickJudge judge;
  EXPECT_EQ(judge.press(first), Outcome::kNothing);
  // The release over the picture makes the first press a click, which the second press may then
  // pair with.
  EXPECT_EQ(judge.release(true), Outcome::kClick);
  return judge.press(second);
}

TEST(ClickJudgeTest, PairsPressesByTheirOwnTimesAndPlaces) {
  // Both limits are inclusive: a gap of exactly kTimeLimit or offsets of exactly
  // kDoubleClickDistance still pair, one more does not; both offsets at the limit together pass,
  // so the distance is held per axis. The wrapped stamps are 0x110, 272 ms, apart modulo 2^32,
  // while a stamp earlier than the first pairs with nothing.
  const struct {
    const char* what;
    PointerPress first;
    PointerPress second;
    Outcome outcome;
  } cases[] = {
      {"quick, same place", {1000, 50, 60}, {1200, 50, 60}, Outcome::kDoubleClick},
      {"at the time limit", {1000, 50, 60}, {1000 + kTimeLimit, 50, 60}, Outcome::kDoubleClick},
      {"just past the time limit", {1000, 50, 60}, {1001 + kTimeLimit, 50, 60}, Outcome::kNothing},
      // However close together a slow pump hands them over, 600 ms apart is two clicks.
      {"600 ms apart", {1000, 50, 60}, {1600, 50, 60}, Outcome::kNothing},
      {"at the distance limit",
       {1000, 50, 60},
       {1100, 50 + kDoubleClickDistance, 60 - kDoubleClickDistance},
       Outcome::kDoubleClick},
      {"too far across", {1000, 50, 60}, {1100, 51 + kDoubleClickDistance, 60}, Outcome::kNothing},
      {"too far down", {1000, 50, 60}, {1100, 50, 59 - kDoubleClickDistance}, Outcome::kNothing},
      {"across the clock's wrap",
       {0xFFFFFF00, 50, 60},
       {0x00000010, 50, 60},
       Outcome::kDoubleClick},
      {"stamped before the first", {1000, 50, 60}, {900, 50, 60}, Outcome::kNothing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(second_press(c.first, c.second), c.outcome) << c.what;
  }
}

TEST(ClickJudgeTest, AClickIsAPressAndAReleaseOverThePicture) {
  ClickJudge judge;
  // None of these releases has a press left to finish: there is none at first, the release away
  // from the picture uses up the press, and that press cannot be released again.
  EXPECT_EQ(judge.release(true), Outcome::kNothing) << "release without a press";
  judge.press({1000, 10, 10});
  EXPECT_EQ(judge.release(false), Outcome::kNothing) << "released away from the picture";
  EXPECT_EQ(judge.release(true), Outcome::kNothing) << "second release of one press";
}

TEST(ClickJudgeTest, ADoubleClickIsJudgedAtItsSecondPressAndStartsAfresh) {
  ClickJudge judge;
  judge.press({1000, 10, 10});
  EXPECT_EQ(judge.release(true), Outcome::kClick);
  // A press within the limits after a click is judged a double click at once, before its release.
  EXPECT_EQ(judge.press({1100, 10, 10}), Outcome::kDoubleClick);
  EXPECT_EQ(judge.release(true), Outcome::kNothing) << "its release is no click";
  // The pair is used up, so this press has no click to pair with even though it is within the
  // limit of the last one.
  EXPECT_EQ(judge.press({1200, 10, 10}), Outcome::kNothing) << "a third press pairs with none";
  EXPECT_EQ(judge.release(true), Outcome::kClick);
  EXPECT_EQ(judge.press({1300, 10, 10}), Outcome::kDoubleClick);
}

TEST(ClickJudgeTest, TwoSeparateClicksEachSwitch) {
  ClickJudge judge;
  judge.press({1000, 10, 10});
  EXPECT_EQ(judge.release(true), Outcome::kClick);
  // Two limits apart, so the second press starts a new click instead of pairing.
  EXPECT_EQ(judge.press({1000 + 2 * kTimeLimit, 10, 10}), Outcome::kNothing);
  EXPECT_EQ(judge.release(true), Outcome::kClick);
}

}  // namespace
}  // namespace player
