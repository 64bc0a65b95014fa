// Part of the platform layer: what the window's life asks of SDL's connection to the
// Wayland compositor beyond SDL: a round trip that tells when the compositor has taken
// the window's first picture, and a message naming the display when the connection is lost.
#pragma once

#include <string>

struct wl_display;

namespace player {

class WaylandConnection {
 public:
  // Speaks on `display`, SDL's connection, which outlives this object, and names it in
  // messages as WAYLAND_DISPLAY does.
  explicit WaylandConnection(wl_display* display);

  // Waits until the compositor has handled every request sent so far. Throws
  // std::runtime_error when the connection is lost.
  void wait_for_compositor();

  // Throws std::runtime_error naming the display when the connection has been lost.
  void throw_if_lost() const;

 private:
  std::string lost_message() const;

  wl_display* display_;
  std::string name_;  // the display's name, for messages
};

}  // namespace player
