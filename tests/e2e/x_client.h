// The harness's own connection to the X server: it finds windows, reads their
// properties and pixels, and sends input through the XTest extension as a user would.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen_image.h"

struct _XDisplay;  // Xlib's Display, kept out of the headers with its macros

namespace e2e {

using WindowId = unsigned long;  // an X window id

struct TextProperty {
  std::string type;   // STRING, UTF8_STRING or COMPOUND_TEXT
  std::string value;  // the bytes as stored
};

struct SizeLimits {
  std::optional<std::pair<int, int>> minimum;  // width, height in pixels, when set
  std::optional<std::pair<int, int>> maximum;
};

struct WindowPlace {
  int root_x = 0;  // where its top-left pixel lies on the screen
  int root_y = 0;
  int width = 0;  // its inner size in pixels
  int height = 0;
  bool viewable = false;
};

class XClient {
 public:
  // Throws std::runtime_error when the server does not answer or lacks XTest.
  explicit XClient(const std::string& display_name);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  int screen_width() const;
  int screen_height() const;

  // One look through the whole window tree for a viewable window whose _NET_WM_PID is
  // `pid` or whose WM_NAME is `title`.
  std::optional<WindowId> find_window(pid_t pid, const std::string& title);

  // A text property; nothing when it is not set or not text.
  std::optional<TextProperty> text_property(WindowId window, const std::string& name);
  // The items of a property of 32-bit format; empty when it is not set.
  std::vector<unsigned long> number_property(WindowId window, const std::string& name);
  // The names of the atoms in WM_PROTOCOLS.
  std::vector<std::string> protocols(WindowId window);
  std::optional<SizeLimits> size_limits(WindowId window);
  std::optional<WindowPlace> place(WindowId window);
  // The window's whole inner area; nothing when it is gone or not viewable.
  std::optional<ScreenImage> read(WindowId window);

  void move_pointer(int root_x, int root_y);
  // Button 1, as a mouse's left button.
  void press_button();
  void release_button();
  // Each character pressed and released on the keys that type it, with Shift where the
  // keyboard layout needs it. Throws std::invalid_argument for a character no key types.
  void type(std::string_view text);
  void tap_escape();
  // What a window manager sends when the user closes the window.
  void send_close_request(WindowId window);

  // While this client holds the server, the server handles no other client's requests.
  void grab_server();
  void release_server();

  // Hands everything sent so far to the server, and waits for it to be handled.
  void sync();

 private:
  void tap_key(unsigned keycode, bool shifted);

  _XDisplay* display_;
};

}  // namespace e2e
