#include "wayland_connection.h"

#include <wayland-client.h>

#include <cstdlib>
#include <stdexcept>

namespace player {
namespace {

// The display that a Wayland client connects to when WAYLAND_DISPLAY names none.
constexpr char kDefaultWaylandDisplay[] = "wayland-0";

}  // namespace

WaylandConnection::WaylandConnection(wl_display* display) : display_(display) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  name_ = name != nullptr && *name != '\0' ? name : kDefaultWaylandDisplay;
}

// The compositor's events go to a queue of their own, so SDL's events stay for SDL's pump.
void WaylandConnection::wait_for_compositor() {
  wl_event_queue* queue = wl_display_create_queue(display_);
  if (queue == nullptr) {
    throw std::runtime_error("out of memory for a Wayland event queue");
  }
  const int answered = wl_display_roundtrip_queue(display_, queue);
  wl_event_queue_destroy(queue);
  if (answered < 0) {
    throw std::runtime_error(lost_message());
  }
}

void WaylandConnection::throw_if_lost() const {
  if (wl_display_get_error(display_) != 0) {
    throw std::runtime_error(lost_message());
  }
}

std::string WaylandConnection::lost_message() const {
  return "lost the connection to Wayland display '" + name_ + "'";
}

}  // namespace player
