// The program under stress and when its surroundings fail: a storm of every kind of input,
// a window manager's close request, the X server going away, and no display at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "harness.h"
#include "shared_memory.h"

#include <X11/keysym.h>

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kLastKill = 150ms;  // well after the window shows, which takes some 40 ms
constexpr auto kBetweenKills = 5ms;
constexpr auto kServerLetsGo = 1000ms;

constexpr int kStormEvents = 4000;
// The storm comes in bursts that the program takes in as they come, a pass or two each,
// so that what it has not handled yet when the storm is over fits in the watch after it:
// a double click in the storm would end the program during that watch.
constexpr int kBurstEvents = 40;
constexpr auto kBetweenBursts = 20ms;
constexpr auto kAfterStorm = 1000ms;
// Two presses of button 1 make a double click, which ends the program, when they come
// within 500 ms and 2 pixels each way of each other; the storm keeps its presses of
// button 1 clear of that by a margin.
constexpr auto kDoubleClickTimeWithMargin = 700ms;
constexpr int kDoubleClickDistanceWithMargin = 3;  // pixels each way
constexpr int kStepAwayFromLastPress = 6;          // pixels
constexpr int kFarOutside = 100;                   // pixels beyond the window's edge

// Keys that yield no printable character: function keys, editing and cursor keys, and
// the keypad's.
constexpr KeySymbol kFunctionKeys[] = {
    XK_F1,        XK_F2,     XK_F3,          XK_F4,          XK_F5,        XK_F6,    XK_F7,
    XK_F8,        XK_F9,     XK_F10,         XK_F11,         XK_F12,       XK_Tab,   XK_Return,
    XK_BackSpace, XK_Delete, XK_Insert,      XK_Home,        XK_End,       XK_Prior, XK_Next,
    XK_Left,      XK_Right,  XK_Up,          XK_Down,        XK_Menu,      XK_Pause, XK_Print,
    XK_KP_Enter,  XK_KP_Add, XK_KP_Subtract, XK_KP_Multiply, XK_KP_Divide, XK_KP_5,
};
// Tapped alone; the locks stay on or off until tapped again.
constexpr KeySymbol kModifierKeys[] = {
    XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L,
    XK_Alt_R,   XK_Super_L, XK_Caps_Lock, XK_Num_Lock,
};
// Held for combinations; the storm taps them with the keys below.
constexpr KeySymbol kHeldKeys[] = {XK_Shift_L, XK_Control_L, XK_Alt_L, XK_Control_R};
// Letters, digits, F keys and Enter: with Control held they yield control characters,
// but never ESC, which ends the program (Ctrl with [, { or 3 yield it).
constexpr KeySymbol kCombinedKeys[] = {XK_a,  XK_c,  XK_q,      XK_z,   XK_0,     XK_2,   XK_8,
                                       XK_F1, XK_F4, XK_Return, XK_Tab, XK_space, XK_Left};
// Characters beyond ASCII that no key of Xvfb's layout yields: Latin-1 letters, Cyrillic,
// Greek, the euro sign, a CJK ideograph, and one beyond 16 bits.
constexpr const char* kNonAsciiText[] = {
    "\xC3\xA9", "\xC3\x9F",     "\xC3\xBC",     "\xD0\xB6",
    "\xCE\xB1", "\xE2\x82\xAC", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
};

enum class StormEvent {
  kPrintable,
  kFunctionKey,
  kModifierKey,
  kKeyCombination,
  kNonAscii,
  kClick,
  kClickTwice,
  kDragOut,
  kMoveInside,
  kMoveFarOutside,
};
// How often each comes, in the order above.
constexpr double kStormWeights[] = {25, 8, 5, 8, 6, 8, 4, 3, 25, 8};

// Sends the storm straight to screen positions: the window stays put, so there is no need
// to ask the server where it is each time.
class Storm {
 public:
  Storm(XClient& x, const WindowPlace& window) : x_(x), window_(window) {}

  void send(StormEvent event) {
    switch (event) {
      case StormEvent::kPrintable:
        x_.type(std::string(1, static_cast<char>(pick(' ', '~'))));
        break;
      case StormEvent::kFunctionKey:
        x_.tap_key(any_of(kFunctionKeys));
        break;
      case StormEvent::kModifierKey:
        x_.tap_key(any_of(kModifierKeys));
        break;
      case StormEvent::kKeyCombination:
        x_.tap_key(any_of(kCombinedKeys), {any_of(kHeldKeys)});
        break;
      case StormEvent::kNonAscii:
        x_.type(any_of(kNonAsciiText));
        break;
      case StormEvent::kClick: {
        const auto button = static_cast<unsigned>(pick(1, x_.button_count()));
        press(button);
        x_.release_button(button);
        break;
      }
      case StormEvent::kClickTwice: {
        // Two clicks in place: a double click of any button but the first, for which the
        // pointer steps away before the second press.
        const auto button = static_cast<unsigned>(pick(1, x_.button_count()));
        for (int click = 0; click < 2; ++click) {
          press(button);
          x_.release_button(button);
        }
        break;
      }
      case StormEvent::kDragOut: {
        const unsigned button = pick(0, 1) == 0 ? 1 : 3;
        move_inside();
        press(button);
        move_far_outside();
        x_.release_button(button);
        break;
      }
      case StormEvent::kMoveInside:
        move_inside();
        break;
      case StormEvent::kMoveFarOutside:
        move_far_outside();
        break;
    }
  }

 private:
  void move(int root_x, int root_y) {
    x_.move_pointer(root_x, root_y);
    pointer_x_ = root_x;
    pointer_y_ = root_y;
  }

  void move_inside() {
    move(window_.root_x + pick(0, window_.width - 1), window_.root_y + pick(0, window_.height - 1));
  }

  // A corner or edge of the screen, or anywhere beyond the window's right or bottom edge.
  void move_far_outside() {
    const int right = x_.screen_width() - 1;
    const int bottom = x_.screen_height() - 1;
    const int outside_x = window_.root_x + window_.width + kFarOutside;
    const int outside_y = window_.root_y + window_.height + kFarOutside;
    switch (pick(0, 3)) {
      case 0:
        move(pick(0, 1) * right, pick(0, 1) * bottom);
        break;
      case 1:
        move(pick(outside_x, right), pick(0, bottom));
        break;
      case 2:
        move(pick(0, right), pick(outside_y, bottom));
        break;
      default:
        move(right, outside_y);
        break;
    }
  }

  // A press of button 1 near the last one in place and time would end the program as a
  // double click, so the pointer first steps away from it.
  void press(unsigned button) {
    if (button == 1) {
      const auto now = std::chrono::steady_clock::now();
      if (last_press_ && now - last_press_->time < kDoubleClickTimeWithMargin &&
          std::abs(pointer_x_ - last_press_->x) <= kDoubleClickDistanceWithMargin &&
          std::abs(pointer_y_ - last_press_->y) <= kDoubleClickDistanceWithMargin) {
        const int step = pointer_x_ + kStepAwayFromLastPress < x_.screen_width()
                             ? kStepAwayFromLastPress
                             : -kStepAwayFromLastPress;
        move(pointer_x_ + step, pointer_y_);
      }
      last_press_ = Press{now, pointer_x_, pointer_y_};
    }
    x_.press_button(button);
  }

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  template <typename T, std::size_t n>
  T any_of(const T (&items)[n]) {
    return items[static_cast<std::size_t>(pick(0, static_cast<int>(n) - 1))];
  }

  struct Press {
    std::chrono::steady_clock::time_point time;
    int x = 0;
    int y = 0;
  };

  XClient& x_;
  const WindowPlace window_;
  std::mt19937 random_{20261214};
  int pointer_x_ = 0;
  int pointer_y_ = 0;
  std::optional<Press> last_press_;
};

TEST(Robustness, StormOfEveryKindOfInputThenEscapeStillEnds) {
  Harness harness;
  ASSERT_TRUE(harness.wait_for_display_loop(kStartTimeout));
  const auto place = harness.x().place(harness.window());
  ASSERT_TRUE(place.has_value());
  Storm storm(harness.x(), *place);
  std::mt19937 random(20261215);
  std::discrete_distribution<int> kind(std::begin(kStormWeights), std::end(kStormWeights));
  for (int i = 0; i < kStormEvents; ++i) {
    storm.send(static_cast<StormEvent>(kind(random)));
    if (i % kBurstEvents == kBurstEvents - 1) {
      harness.sync();
      std::this_thread::sleep_for(kBetweenBursts);
    }
  }
  harness.sync();

  const FrameTrace trace = harness.watch(kAfterStorm);
  ASSERT_FALSE(harness.program().exit_status())
      << "the program ended before ESC; the screen showed: " << trace.describe() << "; "
      << harness.program_state();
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

TEST(Robustness, XServerGoingAwayEndsTheProgramWithOneLineNamingTheDisplay) {
  Harness harness;
  ASSERT_TRUE(harness.wait_for_display_loop(kStartTimeout));
  const std::string display = harness.server().display_name();
  harness.stop_x_server();
  EXPECT_TRUE(harness.ends_within(kEndTimeout, Ending::kFailureStatus))
      << "after the X server went away";
  EXPECT_EQ(harness.program().standard_error(),
            "qor-player: lost the connection to display '" + display + "'\n");
}

// The program killed with SIGKILL at moments spread over its start-up (the shared image is
// made some milliseconds in) and once it runs: none leaves shared memory of its own behind.
TEST(Robustness, KilledAtAnyMomentLeavesNoSharedMemory) {
  XServer server;
  for (auto delay = 0ms; delay <= kLastKill; delay += kBetweenKills) {
    pid_t pid = 0;
    {
      PlayerProcess program(player_executable(), server.display_name());
      pid = program.pid();
      std::this_thread::sleep_for(delay);
    }  // killed with SIGKILL and reaped here
    // The server lets go of a dead client's segments once it notices the client is gone.
    const auto deadline = std::chrono::steady_clock::now() + kServerLetsGo;
    std::vector<SharedMemorySegment> left = shared_memory_segments_of(pid);
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kBetweenKills);
      left = shared_memory_segments_of(pid);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " segments left by a program killed after "
                              << delay.count() << " ms";
  }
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

// Where the program finds no window system, its own one line says which it tried, before
// anything a library might print.
struct NoDisplayCase {
  const char* name;
  std::vector<std::string> environment;  // added to the test's, less any display
  std::string message;
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, OneLineNamingWhatCouldNotBeOpened) {
  std::vector<std::string> environment = test_support::environment_without_display();
  environment.insert(environment.end(), GetParam().environment.begin(),
                     GetParam().environment.end());
  PlayerProcess program(player_executable(), environment);
  const auto status = program.wait_for_exit(kStartTimeout);
  ASSERT_TRUE(status.has_value()) << "the program still runs without a display";
  const std::string errors = program.standard_error();
  EXPECT_TRUE(status->exited && status->code != 0)
      << status->describe() << "; its standard error:\n"
      << errors;
  EXPECT_EQ(errors, "qor-player: " + GetParam().message + "\n");
}

const std::string kNoServer = unused_display_name();
constexpr char kNothingNamed[] =
    "no DISPLAY or WAYLAND_DISPLAY is set, so there is no window system to show the window on";

INSTANTIATE_TEST_SUITE_P(
    Robustness, NoDisplay,
    ::testing::Values(
        NoDisplayCase{"DisplayUnset", {}, kNothingNamed},
        NoDisplayCase{"DisplayEmpty", {"DISPLAY=", "WAYLAND_DISPLAY="}, kNothingNamed},
        NoDisplayCase{
            "NoServerThere", {"DISPLAY=" + kNoServer}, "cannot open display '" + kNoServer + "'"},
        NoDisplayCase{"NoCompositorThere",
                      {"WAYLAND_DISPLAY=qor-no-compositor", "XDG_RUNTIME_DIR=/tmp"},
                      "cannot open Wayland display 'qor-no-compositor'"},
        NoDisplayCase{
            "NeitherThere",
            {"DISPLAY=" + kNoServer, "WAYLAND_DISPLAY=qor-no-compositor", "XDG_RUNTIME_DIR=/tmp"},
            "cannot open display '" + kNoServer + "' or Wayland display 'qor-no-compositor'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
