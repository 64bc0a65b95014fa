// Which window systems to try, from what the environment names, and what to say when none
// of them answers.
#pragma once

#include <optional>
#include <string>

namespace player {

struct WindowSystems {
  std::string sdl_drivers;  // SDL's video drivers to try, in order, comma-separated
  std::string failure;      // the message when none of them can be opened
};

// From the values of DISPLAY and WAYLAND_DISPLAY, each unset (null) or empty when it names
// nothing. X11 comes first where both are named, as SDL has it. Nothing when neither is.
std::optional<WindowSystems> window_systems(const char* display, const char* wayland_display);

}  // namespace player
