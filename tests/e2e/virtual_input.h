// A keyboard and a pointer of the test's own in a Wayland compositor's seat, used as a
// user's would be: the compositor handles what they send as it handles a real keyboard's
// and mouse's, and stamps the events with the times they give.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

struct wl_display;
struct wl_proxy;
struct wl_seat;

namespace e2e {

class VirtualInput {
 public:
  // Connects to the compositor at `socket` and adds the keyboard, with the US layout, and
  // the pointer. Throws std::runtime_error when the compositor offers no such devices.
  explicit VirtualInput(const std::filesystem::path& socket);
  ~VirtualInput();
  VirtualInput(const VirtualInput&) = delete;
  VirtualInput& operator=(const VirtualInput&) = delete;

  // Types each character of `text` as its key on the US layout, with Shift where it needs
  // it; a control character that has a key of its own (ESC, Return, Tab, BackSpace,
  // Delete) as that key. Returns once the compositor has taken all of them.
  void type_text(std::string_view text);
  // Presses and releases the key of an XKB key name, such as "Escape" or "F1".
  void press_key(std::string_view key_name);

  // Moves the pointer to pixel (x, y) of an output of `width` x `height` pixels, the only
  // one. Returns once the compositor has handled it, as the other calls do.
  void move_pointer(int x, int y, int width, int height);
  // Buttons count from 1, the left one, then the middle and the right one.
  void press_button(int button);
  void release_button(int button);

 private:
  struct KeyPlace {
    std::uint32_t keycode = 0;  // XKB's, which is the kernel's plus 8
    bool shifted = false;
  };

  void add_devices(const std::filesystem::path& socket);
  void release();
  void build_keymap();
  void tap(xkb_keysym_t symbol);
  void send_key(std::uint32_t keycode, bool pressed);
  void send_modifiers(std::uint32_t depressed);
  void send_button(int button, bool pressed);
  void wait_until_taken();

  wl_display* display_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_proxy* keyboard_manager_ = nullptr;
  wl_proxy* pointer_manager_ = nullptr;
  wl_proxy* keyboard_ = nullptr;
  wl_proxy* pointer_ = nullptr;

  std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context_{nullptr, xkb_context_unref};
  std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap_{nullptr, xkb_keymap_unref};
  std::map<xkb_keysym_t, KeyPlace> keys_;
  std::uint32_t shift_keycode_ = 0;
  std::uint32_t shift_mask_ = 0;
};

}  // namespace e2e
