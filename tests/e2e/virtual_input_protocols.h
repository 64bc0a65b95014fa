// The two wlroots protocols by which a client adds a keyboard and a pointer of its own to
// a compositor's seat, described as wayland-scanner would describe them from their XML
// files, which no Debian package ships.
#pragma once

#include <wayland-client.h>

#include <cstdint>

namespace e2e::protocol {

// zwp_virtual_keyboard_manager_v1 and zwp_virtual_keyboard_v1, version 1.
extern const wl_interface virtual_keyboard_manager;
extern const wl_interface virtual_keyboard;
inline constexpr std::uint32_t kCreateVirtualKeyboard = 0;  // (seat, new keyboard)
inline constexpr std::uint32_t kKeyboardKeymap = 0;         // (format, fd, size)
inline constexpr std::uint32_t kKeyboardKey = 1;            // (time, key, state)
inline constexpr std::uint32_t kKeyboardModifiers = 2;      // (depressed, latched, locked, group)
inline constexpr std::uint32_t kKeyboardDestroy = 3;

// zwlr_virtual_pointer_manager_v1 and zwlr_virtual_pointer_v1, version 1.
extern const wl_interface virtual_pointer_manager;
extern const wl_interface virtual_pointer;
inline constexpr std::uint32_t kCreateVirtualPointer = 0;  // (seat or null, new pointer)
inline constexpr std::uint32_t kPointerManagerDestroy = 1;
inline constexpr std::uint32_t kPointerMotionAbsolute = 1;  // (time, x, y, x extent, y extent)
inline constexpr std::uint32_t kPointerButton = 2;          // (time, button, state)
inline constexpr std::uint32_t kPointerFrame = 4;
inline constexpr std::uint32_t kPointerDestroy = 8;

}  // namespace e2e::protocol
