#include "x11_event_reader.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>

#include <cassert>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "own_events.h"
#include "window_layout.h"

namespace player {
namespace {

// The control character that X yields for a key press, as a terminal would get it: Ctrl+[
// gives ESC, Return 13. Nothing for printable text, which comes as SDL's text input.
std::optional<std::int16_t> x11_control_character(XKeyEvent& press) {
  constexpr unsigned char kFirstPrintable = 0x20;
  constexpr unsigned char kDelete = 0x7F;
  char text[4];
  if (XLookupString(&press, text, sizeof text, nullptr, nullptr) != 1) {
    return std::nullopt;
  }
  const auto byte = static_cast<unsigned char>(text[0]);
  if (byte >= kFirstPrintable && byte != kDelete) {
    return std::nullopt;
  }
  return byte;
}

SDL_Event program_event(std::uint32_t type) {
  SDL_Event event{};
  event.type = type;
  event.user.timestamp = SDL_GetTicks();
  return event;
}

// An X pointer move as SDL's, with the position X gives: pixel (x, y) of the window, with
// the buttons held (X's button numbers: 1 left, 2 middle, 3 right).
SDL_Event pointer_move(int x, int y, const std::function<bool(int)>& held) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.timestamp = SDL_GetTicks();
  event.motion.x = x;
  event.motion.y = y;
  const std::pair<int, std::uint32_t> buttons[] = {
      {1, SDL_BUTTON_LMASK}, {2, SDL_BUTTON_MMASK}, {3, SDL_BUTTON_RMASK}};
  for (const auto& [button, sdl_mask] : buttons) {
    if (held(button)) {
      event.motion.state |= sdl_mask;
    }
  }
  return event;
}

SDL_Event pointer_move(const XMotionEvent& move) {
  const unsigned masks[] = {0, Button1Mask, Button2Mask, Button3Mask};
  return pointer_move(move.x, move.y,
                      [&](int button) { return (move.state & masks[button]) != 0; });
}

// XInput 2 gives positions in fractions of a pixel; the pixel is the one they fall in.
SDL_Event pointer_move(const XIDeviceEvent& move) {
  return pointer_move(static_cast<int>(std::floor(move.event_x)),
                      static_cast<int>(std::floor(move.event_y)), [&](int button) {
                        return button < move.buttons.mask_len * 8 &&
                               XIMaskIsSet(move.buttons.mask, button);
                      });
}

}  // namespace

X11EventReader::X11EventReader(Display* display, ::Window window, WindowDrawing& drawing)
    : window_(window), drawing_(drawing) {
  int first_event = 0;
  int first_error = 0;
  if (XQueryExtension(display, "XInputExtension", &xinput_opcode_, &first_event, &first_error) ==
      False) {
    xinput_opcode_ = -1;
  }
  [[maybe_unused]] const std::uint32_t first_own_event = SDL_RegisterEvents(kOwnEvents);
  assert(first_own_event == kControlCharacterEvent &&
         "the program's own events are the first that SDL gives out");
  SDL_SetEventFilter(&read_x_events, this);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

X11EventReader::~X11EventReader() {
  SDL_SetEventFilter(nullptr, nullptr);
}

// Runs as SDL queues each event, and sees each raw X event before the events SDL makes
// of it. The pointer and the control characters are taken from the raw events, in their
// place among SDL's events: X gives each button press its server time and every
// position unclamped, where SDL clamps positions to the window whenever it has not
// captured the pointer, and makes up a move to the window's edge when the pointer
// leaves; and X gives each key press its own modifier state, where SDL's may lag behind
// a quick Ctrl. SDL's own pointer events and the other raw events are dropped.
int SDLCALL X11EventReader::read_x_events(void* reader, SDL_Event* event) {
  auto& self = *static_cast<X11EventReader*>(reader);
  switch (event->type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return 0;
    case SDL_SYSWMEVENT:
      break;
    default:
      return 1;
  }
  const SDL_SysWMmsg& message = *event->syswm.msg;
  self.drawing_.note(message);
  if (message.subsystem != SDL_SYSWM_X11) {
    return 0;
  }
  XEvent raw = message.msg.x11.event;
  // Where SDL takes XInput 2's moves, X sends no core ones; their data lives as long as
  // this call.
  if (raw.type == GenericEvent) {
    const XGenericEventCookie& cookie = raw.xcookie;
    if (cookie.extension != self.xinput_opcode_ || cookie.evtype != XI_Motion ||
        cookie.data == nullptr) {
      return 0;
    }
    const auto& move = *static_cast<const XIDeviceEvent*>(cookie.data);
    if (move.event != self.window_) {
      return 0;
    }
    *event = pointer_move(move);
    return 1;
  }
  if (raw.xany.window != self.window_) {
    return 0;
  }
  std::optional<SDL_Event> own;
  switch (raw.type) {
    case MotionNotify:
      own = pointer_move(raw.xmotion);
      break;
    case ButtonPress:
      if (raw.xbutton.button == Button1 &&
          self.clicks_.press({static_cast<std::uint32_t>(raw.xbutton.time), raw.xbutton.x,
                              raw.xbutton.y}) == ClickJudge::Outcome::kDoubleClick) {
        own = program_event(kDoubleClickEvent);
      }
      break;
    case ButtonRelease:
      if (raw.xbutton.button == Button1 &&
          self.clicks_.release(over_picture(raw.xbutton.x, raw.xbutton.y)) ==
              ClickJudge::Outcome::kClick) {
        own = program_event(kClickEvent);
      }
      break;
    case KeyPress:
      if (const std::optional<std::int16_t> code = x11_control_character(raw.xkey)) {
        own = program_event(kControlCharacterEvent);
        own->user.code = *code;
      }
      break;
    default:
      break;
  }
  if (!own) {
    return 0;
  }
  *event = *own;
  return 1;
}

}  // namespace player
