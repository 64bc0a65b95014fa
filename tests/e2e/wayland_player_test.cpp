// The real program under Wayland, with no X server: in a private headless sway its window
// appears at once, floating at its own size, shows exact frames that advance at the start
// speed, and answers keys, the pointer, double clicks by the compositor's times, the close
// request and the loss of the compositor.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frame_numbers.h"
#include "frame_set.h"
#include "harness.h"
#include "player_process.h"
#include "scrub_points.h"
#include "wayland_session.h"
#include "window_layout.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kAppearLimit = 1s;  // from the program's start to its window in sway's tree
constexpr milliseconds kWindowPoll = 5ms;
constexpr milliseconds kWatched = 2s;  // some 20 frames at the start speed
// The start speed, 10 frames a second, gives about 20 changes in kWatched; a loaded
// machine or a sanitizer build, whose counts of the delay take longer, shows fewer, and
// running too fast shows more or skips frames.
constexpr std::size_t kFewestStartSpeedChanges = 6;
constexpr std::size_t kMostStartSpeedChanges = 30;
constexpr milliseconds kTakesKey = 250ms;    // a pass at the start speed to take a key, and more
constexpr milliseconds kStillApart = 300ms;  // two readings of a stopped player
constexpr milliseconds kRunWatched = 1s;
constexpr std::size_t kFewestRunChanges = 3;  // a stopped player shows one
constexpr milliseconds kScrubStill = 300ms;   // dozens of passes at the scrub delay
constexpr milliseconds kAfterMove = 500ms;
constexpr milliseconds kSettle = 300ms;  // for sway to settle a window's new place

constexpr milliseconds kDoubleClickGap = 60ms;  // well within 500 ms
constexpr milliseconds kTwoClicksGap = 700ms;   // well beyond
constexpr milliseconds kTakesSeat = 300ms;      // three passes at the start speed

// How far right of the window the pointer is parked, pixels: sway draws the pointer into
// the screen that grim reads, and there it hides nothing of the window.
constexpr int kParkedBeside = 50;

std::uint32_t rgb(const player::Rgb& colour) {
  return static_cast<std::uint32_t>(colour.red) << 16 |
         static_cast<std::uint32_t>(colour.green) << 8 | colour.blue;
}

bool in_frame(int x, int y) {
  return x >= kFrameLeft && x < kFrameLeft + player::kFrameWidth && y >= kFrameTop &&
         y < kFrameTop + player::kFrameHeight;
}

// Checks every pixel of a window's content outside the frame: Picture1's sunken edge and
// background in the client area, the window's background beyond it.
::testing::AssertionResult edge_and_background(const ScreenImage& image) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (in_frame(x, y)) {
        continue;
      }
      const bool in_client = x < kClientWidth && y < kClientHeight;
      const std::uint32_t wanted =
          rgb(in_client ? player::picture_box_colour(x, y) : player::kWindowBackground);
      if (image.at(x, y) != wanted) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel (%d, %d) is %06X, not %06X", x, y, image.at(x, y),
                      wanted);
        return ::testing::AssertionFailure() << text;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Each frame the next one after the frame before it, in one lift setting.
::testing::AssertionResult in_order(const FrameTrace& trace) {
  const std::vector<int> frames = trace.frames();
  for (std::size_t i = 1; i < frames.size(); ++i) {
    if (frames[i] != steps_on(frames[i - 1], 1)) {
      return ::testing::AssertionFailure()
             << "frame " << frames[i] << " after frame " << frames[i - 1]
             << "; the screen showed: " << trace.describe();
    }
  }
  return ::testing::AssertionSuccess();
}

// The player in a private headless sway, started with the session's pointer parked in the
// output's bottom-right corner, away from where the window opens.
class WaylandPlayer : public ::testing::Test {
 protected:
  WaylandPlayer() : frames_(frames_folder()) {}

  void SetUp() override {
    open_session();
    if (!IsSkipped()) {
      start();
    }
  }

  void open_session() {
    try {
      session_.emplace();
    } catch (const WaylandUnavailable& reason) {
      GTEST_SKIP() << "no headless sway can run here, so the Wayland tests are skipped: "
                   << reason.what();
    }
  }

  // Starts the program afresh in a session of its own: for cases that end it.
  void restart() {
    program_.reset();
    session_.reset();
    session_.emplace();
    start();
  }

  void start() {
    session_->move_pointer(WaylandSession::kOutputWidth - 1, WaylandSession::kOutputHeight - 1);
    const auto started = steady_clock::now();
    program_.emplace(player_executable(), session_->client_environment());
    while (!session_->find_window(program_->pid())) {
      ASSERT_FALSE(program_->exit_status()) << "the program ended\n" << state();
      ASSERT_LT(steady_clock::now() - started, kStartTimeout) << "no window\n" << state();
      std::this_thread::sleep_for(kWindowPoll);
    }
    appeared_after_ = std::chrono::duration_cast<milliseconds>(steady_clock::now() - started);
    window_ = session_->wait_for_window(program_->pid(), kStartTimeout);
    ASSERT_TRUE(window_) << "the window did not settle\n" << state();
  }

  ScreenImage read_window() { return session_->read_screen(window_->content); }

  std::optional<int> shown_frame() { return frames_.find(read_window(), kFrameLeft, kFrameTop); }

  FrameTrace watch(milliseconds span) {
    FrameTrace trace;
    const auto end = steady_clock::now() + span;
    while (steady_clock::now() < end) {
      trace.add(shown_frame());
    }
    return trace;
  }

  // The frame shown, the same in two readings kStillApart apart; nothing when the player
  // shows no frame or does not stand still.
  std::optional<int> still_frame() {
    const std::optional<int> first = shown_frame();
    std::this_thread::sleep_for(kStillApart);
    const std::optional<int> second = shown_frame();
    return first == second ? first : std::nullopt;
  }

  // Waits until one frame has stayed on the screen for `still_for`, and gives it.
  std::optional<int> wait_until_still(milliseconds still_for) {
    const auto deadline = steady_clock::now() + kStartTimeout;
    std::optional<int> frame = shown_frame();
    auto since = steady_clock::now();
    while (steady_clock::now() < deadline) {
      const std::optional<int> now = shown_frame();
      if (now != frame) {
        frame = now;
        since = steady_clock::now();
      } else if (frame && steady_clock::now() - since >= still_for) {
        return frame;
      }
    }
    return std::nullopt;
  }

  // To pixel `point` of the window's client area.
  void move_to(Point point) {
    session_->move_pointer(window_->content.x + point.x, window_->content.y + point.y);
  }

  // Moves the pointer to `point`, and then beside the window: leaving the window is no move
  // over the picture.
  void move_in(Point point) {
    move_to(point);
    session_->move_pointer(window_->content.x + window_->content.width + kParkedBeside,
                           window_->content.y + point.y);
  }

  ::testing::AssertionResult ends_with(int status, milliseconds limit) {
    const std::optional<test_support::ExitStatus> ending = program_->wait_for_exit(limit);
    if (!ending) {
      return ::testing::AssertionFailure() << "the program still runs\n" << state();
    }
    if (!ending->exited || ending->code != status) {
      return ::testing::AssertionFailure()
             << "the program ended with " << ending->describe() << "\n"
             << state();
    }
    return ::testing::AssertionSuccess();
  }

  std::string state() {
    return "the program said:\n" + program_->standard_error() +
           (session_ ? "sway said:\n" + session_->log() : "");
  }

  FrameSet frames_;
  std::optional<WaylandSession> session_;
  std::optional<PlayerProcess> program_;  // ended before the session
  std::optional<WaylandWindow> window_;
  milliseconds appeared_after_{0};
};

TEST_F(WaylandPlayer, AppearsAtOnceFloatingAtItsSizeAndPlaysExactFramesInOrder) {
  RecordProperty("window_appeared_ms", std::to_string(appeared_after_.count()));
  EXPECT_LT(appeared_after_, kAppearLimit);
  EXPECT_EQ(window_->title, kTitle);
  EXPECT_TRUE(window_->floating) << "sway tiled the window";
  ASSERT_EQ(window_->content.width, kClientWidth);
  ASSERT_EQ(window_->content.height, kClientHeight);

  const ScreenImage image = read_window();
  EXPECT_TRUE(frames_.find(image, kFrameLeft, kFrameTop))
      << "no frame's pixels at (" << kFrameLeft << ", " << kFrameTop << ")";
  EXPECT_TRUE(edge_and_background(image));

  const FrameTrace trace = watch(kWatched);
  const std::size_t changes = trace.frames().size();
  EXPECT_GE(changes, kFewestStartSpeedChanges) << "the screen showed: " << trace.describe();
  EXPECT_LE(changes, kMostStartSpeedChanges) << "the screen showed: " << trace.describe();
  EXPECT_TRUE(in_order(trace));
  for (const int frame : trace.frames()) {
    ASSERT_EQ(lift_setting_of(frame), 0) << "the screen showed: " << trace.describe();
  }
}

TEST_F(WaylandPlayer, KeysStopChangeTheLiftSettingRunAgainAndEscapeEnds) {
  session_->type_text(".");
  std::this_thread::sleep_for(kTakesKey);
  const std::optional<int> stopped = still_frame();
  ASSERT_TRUE(stopped) << "\".\" did not stop the cams\n" << state();

  session_->type_text(" ");
  std::this_thread::sleep_for(kTakesKey);
  EXPECT_EQ(still_frame(), *stopped + player::kStepsPerTurn) << "after the space bar";

  session_->type_text("+");
  std::this_thread::sleep_for(kTakesKey);
  const FrameTrace run = watch(kRunWatched);
  EXPECT_GE(run.frames().size(), kFewestRunChanges)
      << "\"+\" did not run the cams; the screen showed: " << run.describe();
  EXPECT_TRUE(in_order(run));

  session_->press_key("Escape");
  EXPECT_TRUE(ends_with(0, kEndTimeout)) << "after ESC";
}

TEST_F(WaylandPlayer, ClickTurnsScrubModeOnAndEachMoveStepsOneFrame) {
  // Outside scrub mode this move only sets the speed.
  move_to(kScrubStart);
  session_->click(1);
  // The first move in scrub mode stops the cams.
  move_in(kScrubLower);
  const std::optional<int> frame = wait_until_still(kScrubStill);
  ASSERT_TRUE(frame) << "the cams did not stop\n" << state();

  move_in(kScrubLowest);
  const int below = steps_on(*frame, 1);
  EXPECT_TRUE(one_change(watch(kAfterMove), *frame, below)) << "moving down";
  move_in(kScrubHigher);
  EXPECT_TRUE(one_change(watch(kAfterMove), below, *frame)) << "moving up";
}

// The compositor's times of the presses judge the double click, whenever the program gets
// round to them: paused, it takes both presses in one pump.
TEST_F(WaylandPlayer, DoubleClickByTheCompositorsTimesEndsTheProgram) {
  const struct {
    const char* what;
    milliseconds gap;  // from the first click to the second
    bool paused;       // the program, while the clicks are made
    bool ends;
  } cases[] = {
      {"60 ms apart", kDoubleClickGap, false, true},
      {"60 ms apart, the program paused", kDoubleClickGap, true, true},
      {"700 ms apart", kTwoClicksGap, false, false},
      {"700 ms apart, the program paused", kTwoClicksGap, true, false},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!first) {
      ASSERT_NO_FATAL_FAILURE(restart());
    }
    first = false;
    move_to(kScrubStart);
    if (c.paused) {
      ASSERT_TRUE(program_->pause());
    }
    session_->click(1);
    std::this_thread::sleep_for(c.gap);
    session_->click(1);
    if (c.paused) {
      program_->resume();
    }
    if (c.ends) {
      EXPECT_TRUE(ends_with(0, kEndTimeout));
    } else {
      EXPECT_FALSE(program_->wait_for_exit(kEndTimeout)) << state();
    }
  }
}

// The pointer moved to a seat that sway makes for it: the new seat comes with a pointer,
// the first seat's pointer goes, and each press still has the compositor's time.
TEST_F(WaylandPlayer, DoubleClickByTheCompositorsTimesOnASeatThatCameLater) {
  session_->attach_pointer_to_seat("seat1");
  // SDL follows a pointer only from its entry into the window, so it enters once the
  // program has taken the new seat, on one of the next passes.
  std::this_thread::sleep_for(kTakesSeat);
  move_to(kScrubStart);
  ASSERT_TRUE(program_->pause());
  session_->click(1);
  std::this_thread::sleep_for(kTwoClicksGap);
  session_->click(1);
  program_->resume();
  ASSERT_FALSE(program_->wait_for_exit(kEndTimeout)) << "after two clicks 700 ms apart\n"
                                                     << state();
  session_->click(1);
  std::this_thread::sleep_for(kDoubleClickGap);
  session_->click(1);
  EXPECT_TRUE(ends_with(0, kEndTimeout)) << "after a double click";
}

TEST_F(WaylandPlayer, CloseRequestEndsTheProgram) {
  session_->request_close(program_->pid());
  EXPECT_TRUE(ends_with(0, kEndTimeout));
}

TEST_F(WaylandPlayer, LossOfTheCompositorIsAnError) {
  session_.reset();
  EXPECT_TRUE(ends_with(1, kEndTimeout));
  EXPECT_NE(program_->standard_error().find("qor-player: lost the connection to Wayland display"),
            std::string::npos)
      << state();
}

// Tiled, the window takes the size sway gives it: the picture stays at its top-left, the
// window's background fills the rest, and both show even while the cams stand still.
TEST_F(WaylandPlayer, ForcedToAnotherSizeShowsThePictureAndBackground) {
  session_->type_text(".");
  std::this_thread::sleep_for(kTakesKey);
  const std::optional<int> stopped = still_frame();
  ASSERT_TRUE(stopped) << "\".\" did not stop the cams\n" << state();

  // Sway draws the pointer into the screen that grim reads: parked on the title bar, it
  // hides nothing of the window's content.
  session_->move_pointer(0, 0);
  session_->sway_command("[pid=" + std::to_string(program_->pid()) + "] floating disable");
  std::this_thread::sleep_for(kSettle);
  window_ = session_->wait_for_window(program_->pid(), kStartTimeout);
  ASSERT_TRUE(window_);
  ASSERT_FALSE(window_->floating);
  ASSERT_GT(window_->content.width, kClientWidth);
  ASSERT_GT(window_->content.height, kClientHeight);
  const ScreenImage image = read_window();
  EXPECT_EQ(frames_.find(image, kFrameLeft, kFrameTop), stopped);
  EXPECT_TRUE(edge_and_background(image));
}

// A compositor may keep a new window from taking the focus, as GNOME's and KDE's
// prevention of focus stealing does; sway does so when told, unless the window is the only
// one on its workspace. The tests' probe holds the focus there first.
class WaylandPlayerWithoutFocus : public WaylandPlayer {
 protected:
  void SetUp() override {
    open_session();
    if (IsSkipped()) {
      return;
    }
    probe_.emplace(WAYLAND_PROBE_PATH, session_->client_environment());
    ASSERT_TRUE(session_->wait_for_window(probe_->pid(), kStartTimeout))
        << "the probe's window did not appear\n"
        << session_->log();
    session_->sway_command("no_focus [title=\".*\"]");
    start();
  }

  std::optional<PlayerProcess> probe_;
};

TEST_F(WaylandPlayerWithoutFocus, PlaysOnceTheWindowIsOnTheScreen) {
  EXPECT_FALSE(window_->focused) << "sway gave the window the focus after all";
  const FrameTrace trace = watch(kRunWatched);
  EXPECT_GE(trace.frames().size(), kFewestRunChanges)
      << "the cams did not run; the screen showed: " << trace.describe() << "\n"
      << state();
  EXPECT_TRUE(in_order(trace));
}

}  // namespace
}  // namespace e2e
