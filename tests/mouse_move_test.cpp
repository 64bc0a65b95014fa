// The pointer: speed outside scrub mode, step requests inside it.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "player_fixture.h"

namespace player::testing {
namespace {

using MouseMoveTest = PlayerTest;

TEST_F(MouseMoveTest, OutsideScrubModeThePositionSetsTheDelayCount) {
  const struct {
    float x;
    float y;
    float k;
  } cases[] = {
      {0, 5, 0},
      {3, 0, 0},
      {2.5f, 4, 700},
      {-1, 5, -350},
      {-1, -2, 140},
      // The bottom-right visible pixel: formed in double and rounded once.
      {14.84365f, 11.6796875f, static_cast<float>(14.84365f * 70.0 * 11.6796875)},
      // Products too small for single precision underflow to 0 without an error.
      {1e-30f, 1e-30f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("X " + std::to_string(c.x) + ", Y " + std::to_string(c.y));
    form.n = 1;
    form.yyy = 4;
    form.OnPictureMouseMove(0, 0, c.x, c.y);
    EXPECT_EQ(form.k, c.k);
    EXPECT_EQ(form.n, 1);
    EXPECT_EQ(form.yyy, 4);
  }
}

TEST_F(MouseMoveTest, TheProductIsRoundedOnceNotAfterEachMultiplication) {
  // 0.1f x 70 rounded to single and then multiplied by 3.7f gives another single than
  // the product rounded once.
  const float x = 0.1f;
  const float y = 3.7f;
  const float once = static_cast<float>(static_cast<double>(x) * 70.0 * y);
  const float twice = static_cast<float>(static_cast<float>(x * 70.0f) * y);
  ASSERT_NE(once, twice);
  form.OnPictureMouseMove(0, 0, x, y);
  EXPECT_EQ(form.k, once);
}

TEST_F(MouseMoveTest, AProductThatSingleCannotHoldIsAFloatingPointErrorAndKeepsK) {
  const float signaling_nan = std::numeric_limits<float>::signaling_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    float x;
    float y;
  } cases[] = {
      {"overflow", 1e20f, 1e20f},
      {"negative overflow", -3e18f, 2e19f},
      {"signaling not-a-number", signaling_nan, 2},
      {"infinity times zero", infinity, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form.k = 1234;
    form.n = 1;
    EXPECT_THROW(form.OnPictureMouseMove(0, 0, c.x, c.y), PlayerError);
    EXPECT_EQ(form.k, 1234);
    EXPECT_EQ(form.n, 1);
  }
}

TEST_F(MouseMoveTest, InScrubModeEachMoveAsksForOneStepByItsHeight) {
  const struct {
    float yyy_before;
    float y;
    int n;
  } cases[] = {
      {0, 3, 2},        // the first move ever compares with 0
      {5, 5, 2},        // level: forward
      {5, 4.99f, -2},   // higher on the screen: back
      {5, 11.6f, 2},    // lower: forward
      {0, -0.04f, -2},  // on the top border, above the first row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("yyy " + std::to_string(c.yyy_before) + ", Y " + std::to_string(c.y));
    form.nm = 1;
    form.n = 1;
    form.k = 5;
    form.yyy = c.yyy_before;
    form.OnPictureMouseMove(0, 0, 7, c.y);
    EXPECT_EQ(form.k, 80000);
    EXPECT_EQ(form.n, c.n);
    EXPECT_EQ(form.yyy, c.y);
  }
}

TEST_F(MouseMoveTest, ButtonAndShiftStatesChangeNothing) {
  for (int scrub : {0, 1}) {
    for (std::int16_t button : {0, 1, 2, 4, 7}) {
      for (std::int16_t shift : {0, 1, 2, 4, 7}) {
        form.nm = scrub;
        form.yyy = 6;
        form.n = 0;
        form.OnPictureMouseMove(button, shift, 2.5f, 4);
        EXPECT_EQ(form.k, scrub ? 80000 : 700);
        EXPECT_EQ(form.n, scrub ? -2 : 0);
        EXPECT_EQ(form.yyy, scrub ? 4 : 6);
      }
    }
  }
}

TEST_F(MouseMoveTest, ANegativeDelayCountCountsNothing) {
  queue_after_pass(1, {MouseMove{-1, 5}});
  run_passes(3);
  EXPECT_EQ(form.k, -350);
  // The first pass counted to 1000000; the next two not at all.
  EXPECT_EQ(clock.waits(), 1000001);
}

TEST_F(MouseMoveTest, TwoMovesInOnePumpInScrubModeTheLastCommandCounts) {
  queue_after_pass(2, {key('*'), Click{}});
  queue_after_pass(3, {MouseMove{3, 6}, MouseMove{3, 2}});
  run_passes(5);
  // Steps 1, 2, stop with a step at 3; the moves down then up: one step back to 2.
  EXPECT_EQ(shown_by_loop(), (std::vector<int>{2, 3, 4, 3, 3}));
  EXPECT_EQ(form.yyy, 2);
  EXPECT_EQ(clock.waits(), 3L * 1000001 + 2 * 80001);
}

TEST_F(MouseMoveTest, MovesDuringTheLoadingLeaveYyyButNotKOrN) {
  platform.queue(3, {Click{}, MouseMove{1, 7}});
  platform.queue(9, {Click{}, MouseMove{1, 2}});
  run_passes(1);
  EXPECT_EQ(form.yyy, 7);
  EXPECT_EQ(form.k, 1000000);
  EXPECT_EQ(form.n, 1);
  EXPECT_EQ(form.nm, 0);
}

TEST_F(MouseMoveTest, TurningScrubModeOffKeepsTheScrubDelayUntilTheNextMove) {
  queue_after_pass(1, {Click{}, MouseMove{2, 3}});
  queue_after_pass(2, {Click{}});
  queue_after_pass(3, {MouseMove{2.5f, 4}});
  run_passes(4);
  EXPECT_EQ(form.k, 700);
  // Passes 2 and 3 counted to 80000, the first to 1000000 and the last to 700.
  EXPECT_EQ(clock.waits(), 1000001 + 2 * 80001 + 701);
}

}  // namespace
}  // namespace player::testing
