// The harness's own connection to the X server: it finds windows, reads their
// properties and pixels, and sends input through the XTest extension as a user would.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen_image.h"

struct _XDisplay;  // Xlib's Display, kept out of the headers with its macros

namespace e2e {

using WindowId = unsigned long;   // an X window id
using KeySymbol = unsigned long;  // an X keysym, as named in <X11/keysym.h>

struct TextProperty {
  std::string type;   // STRING, UTF8_STRING or COMPOUND_TEXT
  std::string value;  // the bytes as stored
};

struct SizeLimits {
  std::optional<std::pair<int, int>> minimum;  // width, height in pixels, when set
  std::optional<std::pair<int, int>> maximum;
};

enum class VisualClass {
  kStaticGray,
  kGrayScale,
  kStaticColor,
  kPseudoColor,
  kTrueColor,
  kDirectColor,
};

struct WindowVisual {
  VisualClass visual_class = VisualClass::kTrueColor;
  int depth = 0;  // bits per pixel
  // How finely each channel's colours can be told apart, in bits: the channel's mask where
  // the visual has masks, else the precision of its colormap's entries.
  int red_bits = 0;
  int green_bits = 0;
  int blue_bits = 0;
  // Whether the window's colormap is installed. Where pixels go through a colormap on
  // their way to the screen (PseudoColor, GrayScale, DirectColor), a real screen shows
  // the window in other colours than read() gives while it is not.
  bool colormap_installed = false;
};

// Whether `shown` (0xRRGGBB) is `wanted` as closely as `visual` can show it: each channel
// within one step of that channel's precision, whether the drawing rounded or truncated.
bool shows_colour(const WindowVisual& visual, std::uint32_t shown, std::uint32_t wanted);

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

  WindowId root() const;
  int screen_width() const;
  int screen_height() const;
  // Whether the server offers the extension named `name`, such as "MIT-SHM".
  bool has_extension(const std::string& name);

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
  std::optional<WindowVisual> visual(WindowId window);
  // The window that has the keyboard focus; nothing while the focus follows the pointer
  // (PointerRoot) or is nowhere.
  std::optional<WindowId> focused_window();
  // The window's whole inner area at its present size, each pixel as the colour it stands
  // for in the window's visual: scaled from the channel masks for TrueColor, looked up in
  // the window's colormap for every other class. Nothing when the window is gone, not
  // viewable or not wholly on the screen.
  std::optional<ScreenImage> read(WindowId window);

  // Gives the window another size from outside, as another client or `xdotool windowsize`
  // does; a window manager may grant or refuse it. Returns once the server has handled it.
  void resize(WindowId window, int width, int height);
  // Asks the window manager to show the window over the whole screen (_NET_WM_STATE), or
  // to stop doing so.
  void request_fullscreen(WindowId window, bool fullscreen);

  void move_pointer(int root_x, int root_y);
  // Where the pointer is on the screen.
  std::pair<int, int> pointer_position();
  // The number of buttons the server's pointer has; buttons 1 to this can be pressed.
  int button_count();
  // Button 1 is a mouse's left button, 2 the middle, 3 the right; 4 and 5 the wheel's
  // turns up and down, 8 and 9 the side buttons.
  void press_button(unsigned button = 1);
  void release_button(unsigned button = 1);

  // The key that yields `keysym`, with Shift when the keysym lies on the key's shifted
  // level. When no key of the layout yields it, a key without symbols is given it first
  // (XChangeKeyboardMapping), as a keyboard of another layout would have it, and keeps it;
  // Xvfb's layout has 19 such keys. Throws std::runtime_error once all are taken.
  void press_key(KeySymbol keysym);
  void release_key(KeySymbol keysym);
  // Presses and releases that key while the keys of `held` are held down, such as
  // {XK_Control_L} for Ctrl+key.
  void tap_key(KeySymbol keysym, std::initializer_list<KeySymbol> held = {});
  // Each character of the UTF-8 `text` typed on the key that yields it, as above.
  // Throws std::invalid_argument for a control character or text that is not UTF-8.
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
  struct KeyStroke {
    unsigned keycode = 0;
    bool shifted = false;
  };
  KeyStroke stroke_for(KeySymbol keysym);
  unsigned spare_keycode();

  _XDisplay* display_;
  // Keys without symbols in the server's layout, to be given the keysyms it lacks, and the
  // keysyms given so far with their keys.
  std::optional<std::vector<unsigned>> spare_keycodes_;
  std::map<KeySymbol, unsigned> given_keysyms_;
};

}  // namespace e2e
