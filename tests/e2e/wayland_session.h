// A private headless sway for an end-to-end test, with no X server: started on a runtime
// directory of its own that lives as long as this object, with a keyboard and a pointer
// of its own. It finds a program's window, reads the screen back, types keys, and moves
// and clicks the pointer as a user at that compositor would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "screen_image.h"

namespace e2e {

class SwayIpc;
class VirtualInput;

// No sway session can be had here: sway or grim is not installed, or sway would not start.
// Tests skip on it rather than fail.
class WaylandUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A rectangle on the compositor's output, in its pixels.
struct OutputArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool operator==(const OutputArea&) const = default;
};

// A window as sway's tree shows it.
struct WaylandWindow {
  std::string title;
  OutputArea content;  // the program's own surface, without the compositor's title bar and border
  bool floating = false;  // else sway tiles it, and chooses its size
  bool focused = false;

  bool operator==(const WaylandWindow&) const = default;
};

class WaylandSession {
 public:
  // The output's size, in pixels.
  static constexpr int kOutputWidth = 1024;
  static constexpr int kOutputHeight = 768;

  // Starts sway and waits until it takes clients. Throws WaylandUnavailable when it
  // cannot.
  WaylandSession();
  // Stops sway and removes its runtime directory.
  ~WaylandSession();
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  // The environment for a program to be shown in this session: the test's own, less any
  // other display (X or Wayland) and SDL driver choice, with this session's runtime
  // directory and socket.
  std::vector<std::string> client_environment() const;

  // The mapped window of the program `pid`, if it has one now, as sway's tree shows it.
  std::optional<WaylandWindow> find_window(pid_t pid);
  // Waits up to `timeout` for it, and then until sway has settled its place: sway first
  // shows a new window without the title bar and border that it gets a moment later,
  // once the program has asked for them.
  std::optional<WaylandWindow> wait_for_window(pid_t pid, std::chrono::milliseconds timeout);

  // The screen over `area`, as the compositor shows it.
  ScreenImage read_screen(const OutputArea& area);

  // The session's keyboard and mouse (see VirtualInput); each call returns once sway has
  // passed its events on to the window they are for.
  void type_text(std::string_view text);
  void press_key(std::string_view key_name);
  // To output pixel (x, y).
  void move_pointer(int x, int y);
  void press_button(int button);
  void release_button(int button);
  void click(int button);

  // Moves the session's pointer to sway's seat `seat`, which sway makes if need be.
  void attach_pointer_to_seat(std::string_view seat);

  // The compositor's request that the program `pid` close its window, as a user's
  // window-closing key would send it.
  void request_close(pid_t pid);

  // Runs `command` as swaymsg would. Throws std::runtime_error, with sway's reason, when
  // sway rejects it.
  void sway_command(const std::string& command);

  // All that sway has written so far, for failure messages.
  std::string log() const;

 private:
  void start();
  void wait_until_ready();
  void stop();

  std::filesystem::path runtime_directory_;
  std::string wayland_display_;  // the socket's name in the runtime directory
  pid_t pid_ = -1;
  std::optional<test_support::MemoryFile> log_;  // sway's output
  std::unique_ptr<SwayIpc> ipc_;
  std::unique_ptr<VirtualInput> input_;
};

}  // namespace e2e
