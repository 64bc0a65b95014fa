// Part of the platform layer: when the Wayland compositor saw each press of the primary
// pointer button. SDL 2.26 stamps its Wayland button events with the time it handles them,
// which after a pause puts two presses far apart at one time; the compositor's own times
// come on pointers of this program's own, on SDL's connection, whose events SDL's event
// pump dispatches with its own, each just before SDL's event of the same press.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct wl_display;
struct wl_pointer;
struct wl_registry;
struct wl_seat;

namespace player {

class WaylandPressTimes {
 public:
  using PressTime = std::function<void(std::uint32_t time_ms)>;

  // Listens on `display`, SDL's connection, which outlives this object, and calls `pressed`
  // with the compositor's time of each press of the primary button, in order, as SDL
  // dispatches the events. Reads every seat, as SDL does, while seats and their pointers
  // come and go. Throws std::runtime_error when it cannot listen.
  WaylandPressTimes(wl_display* display, PressTime pressed);
  ~WaylandPressTimes();
  WaylandPressTimes(const WaylandPressTimes&) = delete;
  WaylandPressTimes& operator=(const WaylandPressTimes&) = delete;

 private:
  struct Seat {
    WaylandPressTimes* owner;
    std::uint32_t name;  // in the registry
    wl_seat* seat;
    wl_pointer* pointer;  // while the seat has one
  };

  static void global_added(void* self, wl_registry* registry, std::uint32_t name,
                           const char* interface, std::uint32_t version);
  static void global_removed(void* self, wl_registry* registry, std::uint32_t name);
  static void capabilities_changed(void* seat, wl_seat* wayland_seat, std::uint32_t capabilities);
  static void button(void* seat, wl_pointer* pointer, std::uint32_t serial, std::uint32_t time,
                     std::uint32_t button, std::uint32_t state);

  static void drop_pointer(Seat& seat);
  static void drop(Seat& seat);

  PressTime pressed_;
  wl_registry* registry_ = nullptr;
  std::vector<std::unique_ptr<Seat>> seats_;  // each at a fixed place, which its listeners hold
};

}  // namespace player
