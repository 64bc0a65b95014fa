#include "virtual_input_protocols.h"

namespace e2e::protocol {
namespace {

// The interfaces of each request's arguments, in order; none for plain values. Not const,
// as libwayland takes them.
const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* kKeyboardCreation[] = {&wl_seat_interface, &virtual_keyboard};
const wl_interface* kPointerCreation[] = {&wl_seat_interface, &virtual_pointer};

// Signatures: u unsigned, i signed, f fixed point, h file descriptor, o object (? when it
// may be null), n new object.
const wl_message kKeyboardManagerRequests[] = {
    {"create_virtual_keyboard", "on", kKeyboardCreation},
};
const wl_message kKeyboardRequests[] = {
    {"keymap", "uhu", kNoTypes},
    {"key", "uuu", kNoTypes},
    {"modifiers", "uuuu", kNoTypes},
    {"destroy", "", kNoTypes},
};
const wl_message kPointerManagerRequests[] = {
    {"create_virtual_pointer", "?on", kPointerCreation},
    {"destroy", "", kNoTypes},
};
const wl_message kPointerRequests[] = {
    {"motion", "uff", kNoTypes},   {"motion_absolute", "uuuuu", kNoTypes},
    {"button", "uuu", kNoTypes},   {"axis", "uuf", kNoTypes},
    {"frame", "", kNoTypes},       {"axis_source", "u", kNoTypes},
    {"axis_stop", "uu", kNoTypes}, {"axis_discrete", "uufi", kNoTypes},
    {"destroy", "", kNoTypes},
};

template <std::size_t kCount>
constexpr int count_of(const wl_message (&)[kCount]) {
  return static_cast<int>(kCount);
}

}  // namespace

const wl_interface virtual_keyboard_manager = {
    "zwp_virtual_keyboard_manager_v1", 1, count_of(kKeyboardManagerRequests),
    kKeyboardManagerRequests,          0, nullptr};
const wl_interface virtual_keyboard = {"zwp_virtual_keyboard_v1", 1, count_of(kKeyboardRequests),
                                       kKeyboardRequests,         0, nullptr};
const wl_interface virtual_pointer_manager = {
    "zwlr_virtual_pointer_manager_v1", 1, count_of(kPointerManagerRequests),
    kPointerManagerRequests,           0, nullptr};
const wl_interface virtual_pointer = {"zwlr_virtual_pointer_v1", 1, count_of(kPointerRequests),
                                      kPointerRequests,          0, nullptr};

}  // namespace e2e::protocol
