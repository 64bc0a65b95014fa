// The program opens its window, shows frame 1 at once and then turns the cams of lift
// setting 0 forwards, one frame after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frame_numbers.h"
#include "harness.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kSlowMotionFrames = 3;
constexpr auto kSlowMotionTimeout = 20s;  // the program runs far slower there
constexpr auto kWatched = 2500ms;         // some 25 frames at the start speed
constexpr std::size_t kFewestFrames = 6;

TEST(Spine, ShowsFrameOneFirstThenTheFramesOfLiftSettingZeroInOrder) {
  Harness harness;
  // Frame 1 shows only while the other frames load, a matter of milliseconds.
  FrameTrace trace = harness.watch_start_in_slow_motion(kSlowMotionFrames, kSlowMotionTimeout);
  ASSERT_TRUE(harness.find_window(kStartTimeout));
  for (const auto& reading : harness.watch(kWatched).readings) {
    trace.add(reading);
  }

  const std::vector<int> frames = trace.frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front(), 1) << "the screen showed: " << trace.describe();
  ASSERT_GE(frames.size(), kFewestFrames)
      << "the cams did not turn; the screen showed: " << trace.describe() << "; "
      << harness.program_state();
  for (std::size_t i = 1; i < frames.size(); ++i) {
    ASSERT_EQ(frames[i], steps_on(frames[i - 1], 1))
        << "after frame " << frames[i - 1] << "; the screen showed: " << trace.describe();
  }
  // Once there, a frame never gives way to anything but the next frame.
  const auto first_frame = std::find_if(trace.readings.begin(), trace.readings.end(),
                                        [](const auto& reading) { return reading.has_value(); });
  EXPECT_TRUE(std::all_of(first_frame, trace.readings.end(),
                          [](const auto& reading) { return reading.has_value(); }))
      << "the screen showed: " << trace.describe();
}

}  // namespace
}  // namespace e2e
