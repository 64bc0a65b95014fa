// The program under stress and when its surroundings fail: an input storm, a window
// manager's close request, the X server going away, and no display at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "harness.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kStormEvents = 4000;  // typed characters and pointer moves, half each
constexpr auto kAfterStorm = 300ms;

TEST(Robustness, StormOfKeysAndPointerMovesThenEscapeStillEnds) {
  Harness harness;
  ASSERT_TRUE(harness.wait_for_display_loop(kStartTimeout));
  // The window stays put, so the pointer is sent straight to screen positions over the
  // picture, without asking the server where the window is each time.
  const auto place = harness.x().place(harness.window());
  ASSERT_TRUE(place.has_value());
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> printable(' ', '~');
  std::uniform_int_distribution<int> column(kFrameLeft, kClientWidth - 3);
  std::uniform_int_distribution<int> row(kFrameTop, kClientHeight - 1);
  for (int i = 0; i < kStormEvents; ++i) {
    if (i % 2 == 0) {
      harness.type(std::string(1, static_cast<char>(printable(random))));
    } else {
      harness.x().move_pointer(place->root_x + column(random), place->root_y + row(random));
    }
  }
  harness.sync();

  const FrameTrace trace = harness.watch(kAfterStorm);
  EXPECT_FALSE(trace.frames().empty())
      << "no frame on the screen after the storm: " << trace.describe() << "; "
      << harness.program_state();
  EXPECT_EQ(trace.frames().size(), trace.readings.size())
      << "the screen showed: " << trace.describe();

  harness.press_escape();
  harness.sync();
  EXPECT_TRUE(harness.ends_within(kEndTimeout, Ending::kSuccess)) << "after ESC";
}

TEST(Robustness, WindowManagerCloseRequestEndsTheProgram) {
  Harness harness;
  ASSERT_TRUE(harness.wait_for_display_loop(kStartTimeout));
  const auto protocols = harness.x().protocols(harness.window());
  EXPECT_NE(std::find(protocols.begin(), protocols.end(), "WM_DELETE_WINDOW"), protocols.end())
      << "without WM_DELETE_WINDOW in WM_PROTOCOLS a window manager kills the connection";
  harness.request_close();
  EXPECT_TRUE(harness.ends_within(kEndTimeout, Ending::kSuccess)) << "after the close request";
}

TEST(Robustness, XServerGoingAwayEndsTheProgramWithAFailureStatus) {
  Harness harness;
  ASSERT_TRUE(harness.wait_for_display_loop(kStartTimeout));
  harness.stop_x_server();
  EXPECT_TRUE(harness.ends_within(kEndTimeout, Ending::kFailureStatus))
      << "after the X server went away";
}

// A display name that no server answers: no socket and no lock file for its number.
std::string unused_display_name() {
  for (int number = 4000;; ++number) {
    const std::string suffix = std::to_string(number);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + suffix) &&
        !std::filesystem::exists("/tmp/.X" + suffix + "-lock")) {
      return ":" + suffix;
    }
  }
}

struct NoDisplayCase {
  const char* name;
  std::optional<std::string> display;
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, ClearMessageAndFailureStatus) {
  PlayerProcess program(player_executable(), GetParam().display);
  const auto status = program.wait_for_exit(kStartTimeout);
  ASSERT_TRUE(status.has_value()) << "the program still runs without a display";
  const std::string errors = program.standard_error();
  EXPECT_TRUE(status->exited && status->code != 0)
      << status->describe() << "; its standard error:\n"
      << errors;
  EXPECT_NE(errors.find_first_not_of(" \n"), std::string::npos) << "no message";
  RecordProperty("message", errors);
}

INSTANTIATE_TEST_SUITE_P(Robustness, NoDisplay,
                         ::testing::Values(NoDisplayCase{"DisplayUnset", std::nullopt},
                                           NoDisplayCase{"NoServerThere", unused_display_name()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
