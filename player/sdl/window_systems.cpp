/*
 * Turns the X11 and Wayland display names into the window systems to try and a message naming
 * those displays for when none opens; an empty name counts as unset, and with neither set there is
 * nothing.
 */
#include "window_systems.h"

namespace player {

std::optional<WindowSystems> window_systems(const char* display, const char* wayland_display) {
  const bool x11 = display != nullptr && *display != '\0';
  const bool wayland = wayland_display != nullptr && *wayland_display != '\0';
  const std::string x11_name = x11 ? "display '" + std::string(display) + "'" : "";
  const std::string wayland_name =
      wayland ? "Wayland display '" + std::string(wayland_display) + "'" : "";
  // For example, ":0" and "wayland-0" give "x11,wayland" and "cannot open display ':0' or Wayland
  // display 'wayland-0'".
  if (x11 && wayland) {
    return WindowSystems{"x11,wayland", "cannot open " + x11_name + " or " + wayland_name};
  }
  if (x11) {
    return WindowSystems{"x11", "cannot open " + x11_name};
  }
  if (wayland) {
    return WindowSystems{"wayland", "cannot open " + wayland_name};
  }
  return std::nullopt;
}

}  // namespace player
