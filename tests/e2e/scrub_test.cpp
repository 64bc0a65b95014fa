// The pointer in scrub mode: a click turns it on, each move steps one frame and stops
// the cams there, the next click brings back the motion from before, and a double click
// ends the program.
#include <gtest/gtest.h>

#include <vector>

#include "frame_numbers.h"
#include "harness.h"
#include "scrub_points.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kStill = 300ms;  // dozens of passes at the scrub delay
constexpr auto kAfterMove = 500ms;
constexpr auto kResumed = 500ms;
constexpr std::size_t kFewestResumedFrames = 4;
constexpr int kLargestSeenStep = 8;  // forward steps between two readings of a fast run

// Turns scrub mode on with a click and stops the cams with a move down; gives the frame
// they stopped on.
::testing::AssertionResult start_scrubbing(Harness& harness, int& frame) {
  if (auto running = harness.wait_for_display_loop(kStartTimeout); !running) {
    return running;
  }
  // Outside scrub mode this move only sets the speed; the click then finds the pointer
  // where it is and adds no move of its own.
  harness.move_to(kScrubStart.x, kScrubStart.y);
  harness.click();
  // The first move in scrub mode stops the cams.
  harness.move_to(kScrubLower.x, kScrubLower.y);
  return harness.wait_until_still(kStill, kStartTimeout, frame);
}

TEST(Scrub, ClickMovesStepOneFrameEachClickAgainResumesDoubleClickEnds) {
  Harness harness;
  int frame = 0;
  ASSERT_TRUE(start_scrubbing(harness, frame));

  harness.move_to(kScrubLowest.x, kScrubLowest.y);
  const int below = steps_on(frame, 1);
  ASSERT_TRUE(one_change(harness.watch(kAfterMove), frame, below))
      << "moving down; " << harness.program_state();

  harness.move_to(kScrubHigher.x, kScrubHigher.y);
  ASSERT_TRUE(one_change(harness.watch(kAfterMove), below, frame))
      << "moving up; " << harness.program_state();

  // The motion saved by the first click was the run after start-up: forwards.
  harness.click();
  const FrameTrace resumed = harness.watch(kResumed);
  const std::vector<int> frames = resumed.frames();
  ASSERT_GE(frames.size(), kFewestResumedFrames)
      << "the cams did not run again; the screen showed: " << resumed.describe() << "; "
      << harness.program_state();
  for (std::size_t i = 1; i < frames.size(); ++i) {
    const int steps = steps_between(frames[i - 1], frames[i]);
    ASSERT_TRUE(steps >= 1 && steps <= kLargestSeenStep &&
                lift_setting_of(frames[i]) == lift_setting_of(frame))
        << "not forwards from frame " << frames[i - 1]
        << "; the screen showed: " << resumed.describe();
  }

  harness.double_click();
  EXPECT_TRUE(harness.ends_within(kEndTimeout, Ending::kSuccess)) << "after the double click";
}

// In scrub mode every move over the picture steps a frame, so a pointer that leaves the
// window with no button held, which moves over nothing of the program's, must not.
TEST(Scrub, LeavingTheWindowStepsNoFrame) {
  Harness harness;
  int frame = 0;
  ASSERT_TRUE(start_scrubbing(harness, frame));

  const struct {
    const char* way;
    Point outside;
    Point back;  // inside again, below the last place, which steps one frame forward
  } leavings[] = {
      {"to the right", {kClientWidth + 40, 100}, {190, 170}},
      {"below", {190, kClientHeight + 40}, {190, 180}},
      {"to the left", {-40, 150}, {190, 190}},
      {"above", {190, -40}, {190, 200}},
  };
  for (const auto& leaving : leavings) {
    SCOPED_TRACE(std::string("leaving ") + leaving.way);
    harness.move_to(leaving.outside.x, leaving.outside.y);
    const FrameTrace outside = harness.watch(kAfterMove);
    ASSERT_EQ(outside.readings, std::vector<std::optional<int>>{frame})
        << "the screen showed: " << outside.describe() << "; " << harness.program_state();
    harness.move_to(leaving.back.x, leaving.back.y);
    const int next = steps_on(frame, 1);
    ASSERT_TRUE(one_change(harness.watch(kAfterMove), frame, next)) << harness.program_state();
    frame = next;
  }
}

}  // namespace
}  // namespace e2e
