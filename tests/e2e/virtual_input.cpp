/*
 * Drives a Wayland compositor's input through the virtual keyboard and virtual pointer protocols.
 * The constructor binds a seat and both managers from the registry, compiles a US keymap, creates
 * one keyboard and one pointer on that seat, and hands the keymap over through a memfd. Typing
 * looks each symbol up in the map built from the keymap and taps its key, wrapping it in Shift
 * when the symbol sits on the Shift level. Each public action ends with a round trip, so once it
 * returns the compositor has handled it. release undoes the setup and runs both from the
 * destructor and when the constructor fails partway, so it copes with members still null.
 */
#include "virtual_input.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "virtual_input_protocols.h"

namespace e2e {
namespace {

// send_key subtracts this offset because the protocol's key events carry kernel codes; for
// example, XKB keycode 38 goes out as 30.
constexpr std::uint32_t kEvdevOffset = 8;  // XKB key codes are the kernel's plus this
constexpr std::uint32_t kReleased = 0;     // key and button states
constexpr std::uint32_t kPressed = 1;
// The kernel's codes of the left, middle and right mouse buttons.
constexpr std::array<std::uint32_t, 3> kButtonCodes = {0x110, 0x112, 0x111};
constexpr xkb_layout_index_t kFirstLayout = 0;
constexpr xkb_level_index_t kPlainLevel = 0;
constexpr xkb_level_index_t kShiftLevel = 1;

// A US keyboard as the XKB of a desktop sets it up, whatever this machine's defaults.
constexpr xkb_rule_names kUsKeyboard = {"evdev", "pc105", "us", "", ""};

// on_global fills these in during the registry round trip; any one left null means the compositor
// did not offer that global.
struct Globals {
  wl_seat* seat = nullptr;
  wl_proxy* keyboard_manager = nullptr;
  wl_proxy* pointer_manager = nullptr;
};

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t /*version*/) {
  auto& globals = *static_cast<Globals*>(data);
  const std::string_view offered = interface;
  // Only the first seat announced is bound, so on a compositor with several seats the devices go
  // to the first one.
  if (offered == wl_seat_interface.name && globals.seat == nullptr) {
    globals.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (offered == protocol::virtual_keyboard_manager.name) {
    globals.keyboard_manager = static_cast<wl_proxy*>(
        wl_registry_bind(registry, name, &protocol::virtual_keyboard_manager, 1));
  } else if (offered == protocol::virtual_pointer_manager.name) {
    globals.pointer_manager = static_cast<wl_proxy*>(
        wl_registry_bind(registry, name, &protocol::virtual_pointer_manager, 1));
  }
}

// The listener needs both entries; removals are ignored, and what was bound stays bound for the
// object's life.
void on_global_remove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kRegistryListener = {on_global, on_global_remove};

// The count is cut to 32 bits, the width of the protocol's time argument, so it wraps after about
// 49.7 days.
std::uint32_t now_in_milliseconds() {
  const auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count());
}

}  // namespace

VirtualInput::VirtualInput(const std::filesystem::path& socket) {
  // A half-built object gets no destructor call, so release runs here to free whatever add_devices
  // made before it threw.
  try {
    add_devices(socket);
  } catch (...) {
    release();
    throw;
  }
}

VirtualInput::~VirtualInput() {
  release();
}

void VirtualInput::add_devices(const std::filesystem::path& socket) {
  display_ = wl_display_connect(socket.c_str());
  if (display_ == nullptr) {
    throw std::runtime_error("cannot connect to the compositor at " + socket.string() + ": " +
                             std::strerror(errno));
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display_);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  // The round trip returns only once the compositor has announced all its globals, so on_global
  // has seen every one before the registry is destroyed.
  const int answered = wl_display_roundtrip(display_);
  wl_registry_destroy(registry);
  // The globals are stored in members before the check, so release frees whatever was bound even
  // when the check throws.
  seat_ = globals.seat;
  keyboard_manager_ = globals.keyboard_manager;
  pointer_manager_ = globals.pointer_manager;
  if (answered < 0 || seat_ == nullptr || keyboard_manager_ == nullptr ||
      pointer_manager_ == nullptr) {
    throw std::runtime_error(
        "the compositor offers no seat with virtual keyboards and pointers "
        "(zwp_virtual_keyboard_manager_v1, zwlr_virtual_pointer_manager_v1)");
  }
  build_keymap();
  // The null argument fills the new object's id slot; the call returns the proxy it creates.
  keyboard_ = wl_proxy_marshal_flags(keyboard_manager_, protocol::kCreateVirtualKeyboard,
                                     &protocol::virtual_keyboard, 1, 0, seat_, nullptr);
  pointer_ = wl_proxy_marshal_flags(pointer_manager_, protocol::kCreateVirtualPointer,
                                    &protocol::virtual_pointer, 1, 0, seat_, nullptr);

  char* text = xkb_keymap_get_as_string(keymap_.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
  // The size counts the terminating null, and that same size is sent along with the keymap.
  const std::size_t size = text != nullptr ? std::strlen(text) + 1 : 0;
  const int fd = memfd_create("keymap", MFD_CLOEXEC);
  const bool written =
      text != nullptr && fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
  std::free(text);
  if (written) {
    wl_proxy_marshal_flags(keyboard_, protocol::kKeyboardKeymap, nullptr, 1, 0,
                           WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<std::uint32_t>(size));
  }
  // The fd is closed on every path, before any throw.
  if (fd >= 0) {
    close(fd);
  }
  if (!written) {
    throw std::runtime_error("cannot hand the keymap to the compositor");
  }
  // The compositor must have the keymap before the first key event arrives.
  wait_until_taken();
}

void VirtualInput::release() {
  // A null display means either the connection never opened or release already ran, so a second
  // call does nothing.
  if (display_ == nullptr) {
    return;
  }
  if (keyboard_ != nullptr) {
    wl_proxy_marshal_flags(keyboard_, protocol::kKeyboardDestroy, nullptr, 1,
                           WL_MARSHAL_FLAG_DESTROY);
  }
  if (pointer_ != nullptr) {
    wl_proxy_marshal_flags(pointer_, protocol::kPointerDestroy, nullptr, 1,
                           WL_MARSHAL_FLAG_DESTROY);
  }
  if (pointer_manager_ != nullptr) {
    wl_proxy_marshal_flags(pointer_manager_, protocol::kPointerManagerDestroy, nullptr, 1,
                           WL_MARSHAL_FLAG_DESTROY);
  }
  if (keyboard_manager_ != nullptr) {
    // The keyboard manager gets no destroy request; only its client-side proxy is freed.
    wl_proxy_destroy(keyboard_manager_);
  }
  if (seat_ != nullptr) {
    wl_seat_destroy(seat_);
  }
  // The round trip makes the compositor handle the destroy requests before the connection closes.
  wl_display_roundtrip(display_);
  wl_display_disconnect(display_);
  display_ = nullptr;
}

// Where each symbol of the US layout is, plainly or with Shift; the first key wins.
void VirtualInput::build_keymap() {
  // Without environment names, XKB_DEFAULT_* variables cannot change the rules, model or layout
  // given in kUsKeyboard.
  context_.reset(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  if (context_) {
    keymap_.reset(
        xkb_keymap_new_from_names(context_.get(), &kUsKeyboard, XKB_KEYMAP_COMPILE_NO_FLAGS));
  }
  if (!keymap_) {
    throw std::runtime_error("cannot compile a US keymap (are the XKB data installed?)");
  }
  // The plain level is scanned over every keycode before the Shift level, and try_emplace keeps
  // the first entry. A symbol reachable without Shift therefore always maps to its unshifted key,
  // and among keys on one level the lowest keycode wins.
  for (const xkb_level_index_t level : {kPlainLevel, kShiftLevel}) {
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap_.get());
         keycode <= xkb_keymap_max_keycode(keymap_.get()); ++keycode) {
      const xkb_keysym_t* symbols = nullptr;
      // Only keys with exactly one symbol at that level are recorded.
      if (xkb_keymap_key_get_syms_by_level(keymap_.get(), keycode, kFirstLayout, level, &symbols) ==
          1) {
        keys_.try_emplace(symbols[0], KeyPlace{keycode, level == kShiftLevel});
      }
    }
  }
  const auto shift = keys_.find(XKB_KEY_Shift_L);
  const xkb_mod_index_t shift_modifier =
      xkb_keymap_mod_get_index(keymap_.get(), XKB_MOD_NAME_SHIFT);
  if (shift == keys_.end() || shift_modifier == XKB_MOD_INVALID) {
    throw std::runtime_error("the US keymap has no Shift key");
  }
  shift_keycode_ = shift->second.keycode;
  // The modifier index becomes a bit in the depressed mask; for example, index 0 gives mask 1.
  shift_mask_ = 1U << shift_modifier;
}

void VirtualInput::type_text(std::string_view text) {
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    // An ASCII code maps straight to its keysym; 'A', for instance, is found on the Shift level,
    // so tap wraps it in Shift. The assert is checked only in builds without NDEBUG.
    assert(code < 0x80 && "type_text types ASCII only");
    tap(xkb_utf32_to_keysym(code));
  }
  // There is one round trip for the whole string rather than one per character.
  wait_until_taken();
}

void VirtualInput::press_key(std::string_view key_name) {
  const xkb_keysym_t symbol =
      xkb_keysym_from_name(std::string(key_name).c_str(), XKB_KEYSYM_NO_FLAGS);
  assert(symbol != XKB_KEY_NoSymbol && "press_key takes an XKB key name such as \"Escape\"");
  tap(symbol);
  wait_until_taken();
}

void VirtualInput::move_pointer(int x, int y, int width, int height) {
  // x and y are sent as a position within a width by height extent, which the compositor maps onto
  // its output.
  assert(x >= 0 && x < width && y >= 0 && y < height && "the pointer goes onto the output");
  wl_proxy_marshal_flags(pointer_, protocol::kPointerMotionAbsolute, nullptr, 1, 0,
                         now_in_milliseconds(), static_cast<std::uint32_t>(x),
                         static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(width),
                         static_cast<std::uint32_t>(height));
  // The frame request closes the motion into one pointer event.
  wl_proxy_marshal_flags(pointer_, protocol::kPointerFrame, nullptr, 1, 0);
  wait_until_taken();
}

void VirtualInput::press_button(int button) {
  send_button(button, true);
}

void VirtualInput::release_button(int button) {
  send_button(button, false);
}

void VirtualInput::send_button(int button, bool pressed) {
  assert(button >= 1 && button <= static_cast<int>(kButtonCodes.size()) &&
         "buttons are 1 (left), 2 (middle) and 3 (right)");
  // Button 1 picks index 0, so the table's order, left, middle, then right, decides which kernel
  // code each number sends.
  wl_proxy_marshal_flags(pointer_, protocol::kPointerButton, nullptr, 1, 0, now_in_milliseconds(),
                         kButtonCodes[static_cast<std::size_t>(button - 1)],
                         pressed ? kPressed : kReleased);
  wl_proxy_marshal_flags(pointer_, protocol::kPointerFrame, nullptr, 1, 0);
  wait_until_taken();
}

// The virtual keyboard's protocol leaves the modifier state to its client: Shift is
// both pressed as a key and announced as a modifier, as a real keyboard's driver would.
void VirtualInput::tap(xkb_keysym_t symbol) {
  const auto place = keys_.find(symbol);
  assert(place != keys_.end() && "the character or key is not on the US layout");
  const KeyPlace key = place->second;
  // Shift goes down and is announced before the key, and comes up after it, so the key is seen
  // shifted.
  if (key.shifted) {
    send_key(shift_keycode_, true);
    send_modifiers(shift_mask_);
  }
  send_key(key.keycode, true);
  send_key(key.keycode, false);
  if (key.shifted) {
    send_key(shift_keycode_, false);
    send_modifiers(0);
  }
}

void VirtualInput::send_key(std::uint32_t keycode, bool pressed) {
  wl_proxy_marshal_flags(keyboard_, protocol::kKeyboardKey, nullptr, 1, 0, now_in_milliseconds(),
                         keycode - kEvdevOffset, pressed ? kPressed : kReleased);
}

void VirtualInput::send_modifiers(std::uint32_t depressed) {
  // Only the depressed mask varies; latched, locked and group are always sent as zero.
  wl_proxy_marshal_flags(keyboard_, protocol::kKeyboardModifiers, nullptr, 1, 0, depressed, 0U, 0U,
                         0U);
}

// A round trip: the compositor has handled every request sent before it, and has
// passed the keys on to the window with the focus.
void VirtualInput::wait_until_taken() {
  // wl_display_get_error gives an errno value, which strerror turns into text.
  if (wl_display_roundtrip(display_) < 0) {
    throw std::runtime_error("the connection to the compositor broke: " +
                             std::string(std::strerror(wl_display_get_error(display_))));
  }
}

}  // namespace e2e
