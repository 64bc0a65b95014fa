/*
 * Records the compositor's time of each left-button press through seat and pointer objects of its
 * own. The constructor listens on the registry; global_added binds each seat that appears and
 * gives it a heap Seat record, whose address is the user data of its listeners, and global_removed
 * drops it again. capabilities_changed takes a pointer when the seat gains the pointer capability
 * and drops it when it loses it, and button hands each left press's time to pressed_. The
 * listeners run only as events on the connection are dispatched.
 */
#include "wayland_press_times.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace player {
namespace {

// Version 3 of the seat gives pointers that can be released; the pointer's events up to
// that version are all this needs.
constexpr std::uint32_t kSeatVersion = 3;

// Empty handlers for the events that carry nothing needed here; each event of the bound versions
// still needs a function in its listener.
void ignore_enter(void*, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {}
void ignore_leave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
void ignore_motion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void ignore_axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void ignore_seat_name(void*, wl_seat*, const char*) {}

}  // namespace

WaylandPressTimes::WaylandPressTimes(wl_display* display, PressTime pressed)
    : pressed_(std::move(pressed)) {
  static constexpr wl_registry_listener kRegistryListener{.global = &global_added,
                                                          .global_remove = &global_removed};
  registry_ = wl_display_get_registry(display);
  if (registry_ == nullptr) {
    throw std::runtime_error("cannot read the Wayland compositor's registry");
  }
  // this is the user data, so the object must stay at its address while the registry lives, which
  // is why copying is deleted.
  wl_registry_add_listener(registry_, &kRegistryListener, this);
}

WaylandPressTimes::~WaylandPressTimes() {
  for (const std::unique_ptr<Seat>& seat : seats_) {
    drop(*seat);
  }
  // Only after every seat and its pointer is dropped.
  wl_registry_destroy(registry_);
}

void WaylandPressTimes::global_added(void* self, wl_registry* registry, std::uint32_t name,
                                     const char* interface, std::uint32_t version) {
  static constexpr wl_seat_listener kSeatListener{.capabilities = &capabilities_changed,
                                                  .name = &ignore_seat_name};
  // Only seats matter; every other global is ignored.
  if (std::strcmp(interface, wl_seat_interface.name) != 0) {
    return;
  }
  auto& times = *static_cast<WaylandPressTimes*>(self);
  // Binds at the lower of the offered version and 3: a compositor offering version 7 gives 3, one
  // offering 2 gives 2.
  auto* seat = static_cast<wl_seat*>(
      wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
  // A heap record keeps its address, the listener's data, when the vector grows.
  times.seats_.push_back(std::make_unique<Seat>(Seat{&times, name, seat, nullptr}));
  wl_seat_add_listener(seat, &kSeatListener, times.seats_.back().get());
}

void WaylandPressTimes::global_removed(void* self, wl_registry* /*registry*/, std::uint32_t name) {
  auto& seats = static_cast<WaylandPressTimes*>(self)->seats_;
  // Looked up by registry name; a name that matches no seat, such as another global's, is ignored.
  const auto removed = std::ranges::find_if(
      seats, [name](const std::unique_ptr<Seat>& seat) { return seat->name == name; });
  if (removed != seats.end()) {
    drop(**removed);
    seats.erase(removed);
  }
}

void WaylandPressTimes::capabilities_changed(void* seat, wl_seat* wayland_seat,
                                             std::uint32_t capabilities) {
  // The later events stay null: the pointer comes from a seat of version 3 at most, which never
  // sends them.
  static constexpr wl_pointer_listener kPointerListener{.enter = &ignore_enter,
                                                        .leave = &ignore_leave,
                                                        .motion = &ignore_motion,
                                                        .button = &button,
                                                        .axis = &ignore_axis,
                                                        // Later versions' events only.
                                                        .frame = nullptr,
                                                        .axis_source = nullptr,
                                                        .axis_stop = nullptr,
                                                        .axis_discrete = nullptr,
                                                        .axis_value120 = nullptr};
  Seat& changed = *static_cast<Seat*>(seat);
  const bool has_pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  // A repeated event with the pointer bit set keeps the pointer already taken rather than taking a
  // second.
  if (has_pointer && changed.pointer == nullptr) {
    changed.pointer = wl_seat_get_pointer(wayland_seat);
    wl_pointer_add_listener(changed.pointer, &kPointerListener, seat);
  } else if (!has_pointer) {
    drop_pointer(changed);
  }
}

void WaylandPressTimes::button(void* seat, wl_pointer* /*pointer*/, std::uint32_t /*serial*/,
                               std::uint32_t time, std::uint32_t button, std::uint32_t state) {
  // Releases and other buttons are ignored; time is the compositor's stamp in milliseconds.
  if (button == BTN_LEFT && state == WL_POINTER_BUTTON_STATE_PRESSED) {
    static_cast<Seat*>(seat)->owner->pressed_(time);
  }
}

void WaylandPressTimes::drop_pointer(Seat& seat) {
  if (seat.pointer == nullptr) {
    return;
  }
  // Release, from version 3, also tells the compositor; an older pointer can only be destroyed on
  // this side.
  if (wl_pointer_get_version(seat.pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
    wl_pointer_release(seat.pointer);
  } else {
    wl_pointer_destroy(seat.pointer);
  }
  // Cleared so a second drop, or a later gain of the capability, sees no pointer.
  seat.pointer = nullptr;
}

void WaylandPressTimes::drop(Seat& seat) {
  // The pointer goes first, as it came from this seat.
  drop_pointer(seat);
  wl_seat_destroy(seat.seat);
}

}  // namespace player
