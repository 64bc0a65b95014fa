// The Wayland harness itself, shown working with a small SDL program of the tests' own:
// a private headless sway starts, the program's window is found and read back pixel for
// pixel, and the keys, pointer and close request given reach the program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "player_process.h"
#include "wayland_probe_pattern.h"
#include "wayland_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kWindowTimeout = 5s;  // for the window to appear and show its picture
constexpr milliseconds kReportTimeout = 2s;  // for the probe to report input given
constexpr milliseconds kEndTimeout = 1s;
constexpr milliseconds kPoll = 10ms;

// A point in the probe's window, away from its edges, and how far below and right of
// the window the pointer is dragged.
constexpr int kPointerInsideX = 10;  // window pixels
constexpr int kPointerInsideY = 7;
constexpr int kPointerOutside = 20;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      break;  // a line still being written
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// `wanted` appear among `lines` in this order, with others between them allowed.
bool in_order(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  std::size_t next = 0;
  for (const std::string& line : lines) {
    if (next < wanted.size() && line == wanted[next]) {
      ++next;
    }
  }
  return next == wanted.size();
}

class WaylandHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    try {
      session_.emplace();
    } catch (const WaylandUnavailable& reason) {
      GTEST_SKIP() << "no headless sway can run here, so the Wayland tests are skipped: "
                   << reason.what();
    }
    probe_.emplace(WAYLAND_PROBE_PATH, session_->client_environment());
    window_ = session_->wait_for_window(probe_->pid(), kWindowTimeout);
    ASSERT_TRUE(window_) << "the probe's window did not appear\n" << state();
  }

  // Waits until the probe has reported each of `lines`, in this order.
  ::testing::AssertionResult reported(const std::vector<std::string>& lines) {
    const auto deadline = steady_clock::now() + kReportTimeout;
    while (!in_order(lines_of(probe_->standard_error()), lines)) {
      if (steady_clock::now() >= deadline) {
        std::string wanted;
        for (const std::string& line : lines) {
          wanted += "\n  " + line;
        }
        return ::testing::AssertionFailure()
               << "the probe did not report, in order:" << wanted << "\n"
               << state();
      }
      std::this_thread::sleep_for(kPoll);
    }
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult ends_well() {
    const auto status = probe_->wait_for_exit(kEndTimeout);
    if (!status) {
      return ::testing::AssertionFailure() << "the probe still runs\n" << state();
    }
    if (!status->succeeded()) {
      return ::testing::AssertionFailure() << "the probe ended with " << status->describe() << "\n"
                                           << state();
    }
    return ::testing::AssertionSuccess();
  }

  std::string state() {
    return "the probe said:\n" + probe_->standard_error() + "sway said:\n" + session_->log();
  }

  std::optional<WaylandSession> session_;
  std::optional<PlayerProcess> probe_;  // ended before the session
  std::optional<WaylandWindow> window_;
};

TEST_F(WaylandHarness, FindsTheWindowReadsItBackAndTypesEscape) {
  EXPECT_EQ(window_->title, kProbeTitle);
  EXPECT_TRUE(window_->floating) << "sway tiled the window";
  ASSERT_EQ(window_->content.width, kProbeWidth);
  ASSERT_EQ(window_->content.height, kProbeHeight);

  // The first reading may come before the compositor has drawn the window.
  const auto deadline = steady_clock::now() + kWindowTimeout;
  std::string mismatch;
  do {
    const ScreenImage image = session_->read_screen(window_->content);
    mismatch.clear();
    for (int y = 0; y < image.height && mismatch.empty(); ++y) {
      for (int x = 0; x < image.width && mismatch.empty(); ++x) {
        if (image.at(x, y) != probe_colour(x, y)) {
          char text[96];
          std::snprintf(text, sizeof text, "pixel (%d, %d) is %06X, not %06X", x, y, image.at(x, y),
                        probe_colour(x, y));
          mismatch = text;
        }
      }
    }
  } while (!mismatch.empty() && steady_clock::now() < deadline);
  EXPECT_EQ(mismatch, "") << "the window does not show the probe's picture";

  session_->press_key("Escape");
  EXPECT_TRUE(ends_well());
}

TEST_F(WaylandHarness, TypesTextOnAKeyboardThatHasTheFocus) {
  EXPECT_TRUE(window_->focused);
  ASSERT_TRUE(reported({"focus gained"}));
  session_->type_text("aZ ~\r");
  EXPECT_TRUE(reported({"text a", "text Z", "text  ", "text ~", "key Return"}));
  session_->type_text("\x1b");
  EXPECT_TRUE(ends_well());
}

TEST_F(WaylandHarness, MovesClicksAndDragsThePointer) {
  const OutputArea& content = window_->content;
  const int outside_x = content.width + kPointerOutside;
  const int outside_y = content.height + kPointerOutside;
  session_->move_pointer(content.x + kPointerInsideX, content.y + kPointerInsideY);
  session_->click(1);
  session_->click(3);
  // Held down, the button keeps the pointer's moves coming to the window outside it.
  session_->press_button(1);
  session_->move_pointer(content.x + outside_x, content.y + outside_y);
  session_->release_button(1);
  const std::string inside =
      std::to_string(kPointerInsideX) + " " + std::to_string(kPointerInsideY);
  const std::string outside = std::to_string(outside_x) + " " + std::to_string(outside_y);
  EXPECT_TRUE(reported({"motion " + inside, "press 1 " + inside, "release 1 " + inside,
                        "press 3 " + inside, "release 3 " + inside, "press 1 " + inside,
                        "motion " + outside, "release 1 " + outside, "pointer left"}));
}

TEST_F(WaylandHarness, PassesTheCloseRequestOn) {
  session_->request_close(probe_->pid());
  EXPECT_TRUE(reported({"close request"}));
  EXPECT_TRUE(ends_well());
}

}  // namespace
}  // namespace e2e
