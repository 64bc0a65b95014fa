// Everything one end-to-end test drives: a display, the program started on it, its
// window, the screen read back as frame numbers, and a user's keys and pointer.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame_set.h"
#include "player_process.h"
#include "screen_image.h"
#include "x_client.h"
#include "x_server.h"

namespace e2e {

inline constexpr char kTitle[] = " QOR Compared To Existing Vo4Voded  SpaceBar+-*/mouse,.  ESC";
inline constexpr int kClientWidth = 384;   // pixels
inline constexpr int kClientHeight = 302;  // pixels
inline constexpr int kFrameLeft = 2;       // client pixel of a frame's top-left pixel
inline constexpr int kFrameTop = 2;
// Ample time for the program to open its window and show frames, and for an ending that
// has no time limit of its own.
inline constexpr std::chrono::seconds kStartTimeout{10};
// ESC, a double click, a close request or the loss of the display end the program within
// this.
inline constexpr std::chrono::seconds kEndTimeout{1};

std::filesystem::path player_executable();
std::filesystem::path frames_folder();

// Each reading of the screen that differs from the one before it: a frame number, or
// nothing while the window shows no frame.
struct FrameTrace {
  std::vector<std::optional<int>> readings;

  void add(std::optional<int> frame);
  // The frames alone, in order, without the readings of no frame.
  std::vector<int> frames() const;
  // For failure messages: "1 2 3 - 5", "-" for no frame.
  std::string describe() const;
};

// The screen went from `before` straight to `after` and stayed there: the trace is
// exactly those two, or `after` alone when it came before the first reading.
::testing::AssertionResult one_change(const FrameTrace& trace, int before, int after);

enum class Ending {
  kSuccess,        // exit status 0
  kFailureStatus,  // a non-zero exit status of its own, not a signal
};

class Harness {
 public:
  // Starts a private X server as `options` say, parks the pointer in the screen's
  // bottom-right corner, away from where the window opens, and starts the program on it.
  explicit Harness(const ServerOptions& options = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Waits for the program's viewable window.
  ::testing::AssertionResult find_window(std::chrono::milliseconds timeout);
  WindowId window() const;
  XClient& x();
  const XServer& server() const { return server_; }
  PlayerProcess& program() { return program_; }
  const FrameSet& frames() const { return frames_; }

  // The window's inner area as the screen shows it; nothing once it is gone.
  std::optional<ScreenImage> read_client_area();
  // The frame that `image` shows at the frame's place in the window.
  std::optional<int> frame_in(const ScreenImage& image) const;
  // The frame that the window shows, read once.
  std::optional<int> shown_frame();
  // Reads the screen over `span`.
  FrameTrace watch(std::chrono::milliseconds span);
  // Reads the screen until `frames_wanted` frames have been seen, the program has ended or
  // `timeout` has passed: how fast frames pass depends on the build and the machine's load.
  FrameTrace watch_frames(std::size_t frames_wanted, std::chrono::milliseconds timeout);
  // From the program's start, until `frames_wanted` frames have been seen: lets the
  // program go on only up to its next wait for the X server each time and reads the
  // screen while it is paused in between, so that even a frame that shows for a fraction
  // of a millisecond is seen.
  FrameTrace watch_start_in_slow_motion(std::size_t frames_wanted,
                                        std::chrono::milliseconds timeout);
  // Waits until the window shows a frame for which `wanted` holds. `trace`, when given,
  // receives the readings on the way.
  ::testing::AssertionResult wait_for_frame(const std::function<bool(int)>& wanted,
                                            std::string_view what,
                                            std::chrono::milliseconds timeout,
                                            FrameTrace* trace = nullptr);
  ::testing::AssertionResult wait_for_frame(int frame, std::chrono::milliseconds timeout);
  ::testing::AssertionResult wait_for_any_frame(std::chrono::milliseconds timeout);
  // Finds the window and waits until the display loop runs: frame 1, shown while the
  // frames load, has given way to another.
  ::testing::AssertionResult wait_for_display_loop(std::chrono::milliseconds timeout);
  // Waits until one frame has stayed on the screen for `still_for`, and gives it.
  ::testing::AssertionResult wait_until_still(std::chrono::milliseconds still_for,
                                              std::chrono::milliseconds timeout, int& frame);

  void type(std::string_view text);
  void press_escape();
  // Moves the pointer to pixel (x, y) of the window's inner area.
  void move_to(int x, int y);
  void click();
  void double_click();
  // A window manager's request to close the window.
  void request_close();
  // Ends the X server under the program; the harness's connection goes first.
  void stop_x_server();
  // Waits until the server has handled all input sent so far.
  void sync();

  // The program ends within `limit` as `ending` says. When it is late, waits on to say
  // how late.
  ::testing::AssertionResult ends_within(std::chrono::milliseconds limit, Ending ending);
  // Whether the program still runs, else how it ended, and its standard error: for
  // failure messages.
  std::string program_state();

 private:
  ::testing::AssertionResult failure(std::string_view what, const FrameTrace& trace);

  FrameSet frames_;
  XServer server_;
  std::unique_ptr<XClient> x_;
  PlayerProcess program_;
  std::optional<WindowId> window_;
};

}  // namespace e2e
