// The player on the displays users have: every depth, with and without shared memory, and a
// window that something outside the program forces to another size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "frame_numbers.h"
#include "harness.h"
#include "window_layout.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kFewestFrames = 6;
constexpr auto kForcedSizeTimeout = 5s;
constexpr auto kBetweenReadings = 20ms;
constexpr std::size_t kFewestPartsSeen = 3;

std::uint32_t rgb(const player::Rgb& colour) {
  return std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

std::string hex_colour(std::uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", colour);
  return text;
}

struct DisplayCase {
  const char* name;
  ServerOptions options;
};

class Displays : public ::testing::TestWithParam<DisplayCase> {};

// Exact frames in order, inside Picture1's edge drawn in the colours the display can show.
TEST_P(Displays, ShowExactFramesInsideTheSunkenEdge) {
  Harness harness(GetParam().options);
  ASSERT_TRUE(harness.wait_for_display_loop(kStartTimeout));
  const FrameTrace trace = harness.watch_frames(kFewestFrames, kStartTimeout);
  const std::vector<int> frames = trace.frames();
  ASSERT_GE(frames.size(), kFewestFrames)
      << "the screen showed: " << trace.describe() << "; " << harness.program_state();
  EXPECT_EQ(frames.size(), trace.readings.size())
      << "a reading showed no exact frame: " << trace.describe();
  for (std::size_t i = 1; i < frames.size(); ++i) {
    ASSERT_EQ(frames[i], steps_on(frames[i - 1], 1)) << "the screen showed: " << trace.describe();
  }

  const auto visual = harness.x().visual(harness.window());
  const auto image = harness.read_client_area();
  ASSERT_TRUE(visual && image);
  const int right = kClientWidth - 1;
  const struct {
    const char* where;
    int x;
    int y;
    player::Rgb colour;
  } edge[] = {
      {"outer top line", 100, 0, player::kOuterShadow},
      {"inner top line", 100, 1, player::kInnerShadow},
      {"outer left line", 0, 100, player::kOuterShadow},
      {"outer right line", right, 100, player::kOuterLight},
      {"inner right line", right - 1, 100, player::kInnerLight},
  };
  for (const auto& pixel : edge) {
    EXPECT_TRUE(shows_colour(*visual, image->at(pixel.x, pixel.y), rgb(pixel.colour)))
        << pixel.where << ": " << hex_colour(image->at(pixel.x, pixel.y));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, Displays,
    ::testing::Values(
        DisplayCase{"Depth24", {.depth = 24}},
        DisplayCase{"Depth24WithoutSharedMemory", {.depth = 24, .shared_memory = false}},
        DisplayCase{"Depth16", {.depth = 16}},
        DisplayCase{"Depth16WithoutSharedMemory", {.depth = 16, .shared_memory = false}},
        DisplayCase{"Depth15", {.depth = 15}}, DisplayCase{"Depth8", {.depth = 8}},
        DisplayCase{"Depth8WithoutSharedMemory", {.depth = 8, .shared_memory = false}}),
    [](const auto& info) { return std::string(info.param.name); });

// How the window comes to another size.
enum class Forcing {
  kResize,      // another client resizes it, as `xdotool windowsize` does
  kFullscreen,  // a window manager grants a fullscreen request
};

struct ForcedSizeCase {
  const char* name;
  ServerOptions options;
  Forcing forcing;
  int width = 0;  // pixels, for kResize
  int height = 0;
};

class ForcedSize : public ::testing::TestWithParam<ForcedSizeCase> {};

// Whether `image` shows, inside the edge, the part of one frame that fits, and the window's
// background beyond the client area.
::testing::AssertionResult draws_what_fits(const Harness& harness, const WindowVisual& visual,
                                           const ScreenImage& image, std::vector<int>& frames) {
  frames = harness.frames().find_part(image, kFrameLeft, kFrameTop);
  if (frames.empty()) {
    return ::testing::AssertionFailure() << "no frame's part at (2, 2)";
  }
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if ((x >= kClientWidth || y >= kClientHeight) &&
          !shows_colour(visual, image.at(x, y), rgb(player::kWindowBackground))) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") beyond the client area is "
               << hex_colour(image.at(x, y)) << ", not the window's background";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The program keeps running at the new size and keeps drawing what fits, exactly, with the
// window's background beyond the client area; and it still answers ESC.
TEST_P(ForcedSize, KeepsRunningAndDrawsWhatFits) {
  const ForcedSizeCase& c = GetParam();
  Harness harness(c.options);
  ASSERT_TRUE(harness.wait_for_display_loop(kStartTimeout));
  if (c.forcing == Forcing::kResize) {
    harness.x().resize(harness.window(), c.width, c.height);
  } else {
    harness.x().request_fullscreen(harness.window(), true);
  }

  // The frames go on: parts of different frames one after another.
  std::vector<std::vector<int>> seen;
  std::string failure;
  const auto deadline = std::chrono::steady_clock::now() + kForcedSizeTimeout;
  while (seen.size() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kBetweenReadings);
    const auto place = harness.x().place(harness.window());
    const auto visual = harness.x().visual(harness.window());
    const auto image = harness.read_client_area();
    if (!place || !visual || !image ||
        (place->width == kClientWidth && place->height == kClientHeight)) {
      continue;
    }
    std::vector<int> frames;
    if (const auto drawn = draws_what_fits(harness, *visual, *image, frames); !drawn) {
      failure = drawn.message();
      continue;
    }
    if (seen.empty() || seen.back() != frames) {
      seen.push_back(frames);
    }
  }
  ASSERT_GE(seen.size(), kFewestPartsSeen) << failure << "; " << harness.program_state();

  harness.press_escape();
  EXPECT_TRUE(harness.ends_within(kEndTimeout, Ending::kSuccess)) << "after ESC";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ForcedSize,
    ::testing::Values(ForcedSizeCase{"Smaller", {}, Forcing::kResize, 200, 150},
                      ForcedSizeCase{"Larger", {}, Forcing::kResize, 600, 450},
                      ForcedSizeCase{"LargerWithoutSharedMemoryAtDepth16",
                                     {.depth = 16, .shared_memory = false},
                                     Forcing::kResize,
                                     500,
                                     400},
                      ForcedSizeCase{"FullscreenUnderAWindowManager",
                                     {.window_manager = true},
                                     Forcing::kFullscreen}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
