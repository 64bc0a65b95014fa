// The platform layer over SDL2. It gives the 72 image holders their frames, builds Form1's
// window (title, fixed border without buttons, 384 x 302 client area) with Picture1 drawn
// by the window drawing chosen for the window system (window_drawing.h), raises the
// activation once, turns the window system's events into calls of the five handlers, and
// turns the program end, close requests and errors into the exit status.
#include "sdl_platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>

#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "double_click.h"
#include "embedded_frames.h"
#include "pointer_scale.h"
#include "text_input.h"
#include "wayland_press_times.h"
#include "window_drawing.h"
#include "window_layout.h"
#include "window_systems.h"

// Whether the leak check of AddressSanitizer is built in: GCC says so with a macro, clang
// only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QOR_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_LEAK_CHECK 1
#endif
#endif

#if defined(QOR_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>

// SDL starts libdbus, whose buffers stay until the process ends: only a shutdown of
// libdbus for the whole process frees them, and SDL 2.26 does none.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
extern "C" const char* __asan_default_options() {
  return "print_suppressions=0";
}
#endif

namespace player {
namespace {

// Thrown by the program end and by a close request and caught only by run(), so that
// nothing of any caller runs after it.
struct ProgramEnd {};

constexpr int kEndedStatus = 0;
constexpr int kFailedStatus = 1;

// The program's own events, made of raw X events in their place among SDL's: a control
// character that X yielded for a key press (in event.user.code), a click, a double click.
constexpr std::uint32_t kControlCharacterEvent = SDL_USEREVENT;
constexpr std::uint32_t kClickEvent = SDL_USEREVENT + 1;
constexpr std::uint32_t kDoubleClickEvent = SDL_USEREVENT + 2;
constexpr int kOwnEvents = 3;

// The display that a Wayland client connects to when WAYLAND_DISPLAY names none.
constexpr char kDefaultWaylandDisplay[] = "wayland-0";

// A D-Bus address that names no bus.
constexpr char kNoBus[] = "disabled:";

// The window systems the window can be seen on. SDL can be made to use a driver that shows
// nothing, such as "offscreen".
constexpr std::array<std::string_view, 2> kWindowSystems{"x11", "wayland"};

// The button and shift states of a pointer move, in the classic bits.
constexpr std::int16_t kLeftButtonBit = 1;
constexpr std::int16_t kRightButtonBit = 2;
constexpr std::int16_t kMiddleButtonBit = 4;
constexpr std::int16_t kShiftBit = 1;
constexpr std::int16_t kControlBit = 2;
constexpr std::int16_t kAltBit = 4;

// The Motif window-manager hints, property _MOTIF_WM_HINTS: five longs, the flags
// saying which fields count, the functions, the decorations, input mode and status.
constexpr long kMotifFunctionsGiven = 1L << 0;
constexpr long kMotifDecorationsGiven = 1L << 1;
constexpr long kMotifFunctionMove = 1L << 2;
constexpr long kMotifDecorationBorder = 1L << 1;
constexpr long kMotifDecorationTitle = 1L << 3;

std::string sdl_failure(const std::string& what) {
  return what + ": " + SDL_GetError();
}

std::array<Picture, kFrameCount> frames_for_holders() {
  std::array<Picture, kFrameCount> holders;
  for (int number = 1; number <= kFrameCount; ++number) {
    const std::span<const std::uint8_t> file = embedded_frame_file(number);
    if (const std::optional<std::string> fault = frame_bitmap_fault(file)) {
      throw std::runtime_error("frame " + std::to_string(number) +
                               " carried in the program is not a valid frame bitmap: " + *fault);
    }
    holders[static_cast<std::size_t>(number - 1)] = std::make_shared<const FramePicture>(file);
  }
  return holders;
}

// SDL's video subsystem, on a window system that shows the window.
class SdlVideo {
 public:
  SdlVideo() {
    const std::optional<WindowSystems> systems =
        window_systems(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (!systems) {
      throw std::runtime_error(
          "no DISPLAY or WAYLAND_DISPLAY is set, so there is no window system to show the "
          "window on");
    }
    // Only the window systems named are tried, so that no other one's library speaks up
    // before this program's own message.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, systems->sdl_drivers.c_str());
    // Without a session bus to talk to, SDL's D-Bus support would have libdbus start a
    // bus of its own with dbus-launch; one that only this program could use serves
    // nothing, so the address is set to none. Text input does without it.
    setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 0);
    // The click that activates the window is a click like any other.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A player is no reason to keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      throw std::runtime_error(systems->failure);
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (std::ranges::find(kWindowSystems, driver) == kWindowSystems.end()) {
      SDL_Quit();
      throw std::runtime_error("no window system can be reached: SDL's video driver is \"" +
                               std::string(driver) + "\", which shows nothing");
    }
  }
  ~SdlVideo() { SDL_Quit(); }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

struct WindowDestroyer {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

std::int16_t button_state(std::uint32_t sdl_buttons) {
  std::int16_t state = 0;
  if ((sdl_buttons & SDL_BUTTON_LMASK) != 0) {
    state |= kLeftButtonBit;
  }
  if ((sdl_buttons & SDL_BUTTON_RMASK) != 0) {
    state |= kRightButtonBit;
  }
  if ((sdl_buttons & SDL_BUTTON_MMASK) != 0) {
    state |= kMiddleButtonBit;
  }
  return state;
}

std::int16_t shift_state(SDL_Keymod modifiers) {
  std::int16_t state = 0;
  if ((modifiers & KMOD_SHIFT) != 0) {
    state |= kShiftBit;
  }
  if ((modifiers & KMOD_CTRL) != 0) {
    state |= kControlBit;
  }
  if ((modifiers & KMOD_ALT) != 0) {
    state |= kAltBit;
  }
  return state;
}

std::unique_ptr<SDL_Window, WindowDestroyer> hidden_window() {
  std::unique_ptr<SDL_Window, WindowDestroyer> window(
      SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kClientWidth,
                       kClientHeight, SDL_WINDOW_HIDDEN));
  if (!window) {
    throw std::runtime_error(sdl_failure("cannot build the window"));
  }
  return window;
}

SDL_SysWMinfo window_system_info(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) {
    throw std::runtime_error(sdl_failure("cannot reach the window system's window"));
  }
  return info;
}

// Form1's window, still hidden. Under X11 SDL prefers a DirectColor visual with a colormap
// of its own, whose colours are right only while a window manager installs that colormap;
// the screen's default visual and colormap are right on every display, the 8-bit ones with
// a single colormap included, so the window is made again with the default visual.
std::unique_ptr<SDL_Window, WindowDestroyer> form_window() {
  auto window = hidden_window();
  const SDL_SysWMinfo info = window_system_info(window.get());
  if (info.subsystem != SDL_SYSWM_X11) {
    return window;
  }
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) {
    throw std::runtime_error("cannot read the window's attributes");
  }
  Visual* default_visual = DefaultVisual(display, XScreenNumberOfScreen(attributes.screen));
  if (attributes.visual == default_visual) {
    return window;
  }
  window.reset();
  SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID,
              std::to_string(XVisualIDFromVisual(default_visual)).c_str());
  return hidden_window();
}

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

// A raw X pointer move as SDL's pointer move, with the position X gives.
// An X pointer move as SDL's, at pixel (x, y) of the window with the buttons held (X's
// button numbers: 1 left, 2 middle, 3 right).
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

bool over_picture(int client_x, int client_y) {
  return client_x >= 0 && client_x < kClientWidth && client_y >= 0 && client_y < kClientHeight;
}

}  // namespace

class SdlPlatform::Session {
 public:
  Session()
      : holders_(frames_for_holders()),
        window_(form_window()),
        drawing_(make_window_drawing(window_.get(), window_system_info(window_.get()))) {
    const SDL_SysWMinfo info = window_system_info(window_.get());
    if (info.subsystem == SDL_SYSWM_X11) {
      display_ = info.info.x11.display;
      x_window_ = info.info.x11.window;
      int first_event = 0;
      int first_error = 0;
      if (XQueryExtension(display_, "XInputExtension", &xinput_opcode_, &first_event,
                          &first_error) == False) {
        xinput_opcode_ = -1;
      }
      ask_for_move_only(info.info.x11.window);
      leave_placement_to_window_manager(info.info.x11.window);
      XSetIOErrorHandler(&connection_lost);
      [[maybe_unused]] const std::uint32_t first_own_event = SDL_RegisterEvents(kOwnEvents);
      assert(first_own_event == kControlCharacterEvent &&
             "the program's own events are the first that SDL gives out");
      SDL_SetEventFilter(&read_x_events, this);
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    } else if (info.subsystem == SDL_SYSWM_WAYLAND) {
      wayland_ = info.info.wl.display;
      const char* name = std::getenv("WAYLAND_DISPLAY");
      wayland_name_ = name != nullptr && *name != '\0' ? name : kDefaultWaylandDisplay;
      wayland_presses_ = std::make_unique<WaylandPressTimes>(
          wayland_, [this](std::uint32_t time_ms) { press_times_.push_back(time_ms); });
    }
    // The window takes no dropped files or texts, whose names SDL would hand over to be
    // freed.
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    SDL_StartTextInput();
  }

  ~Session() {
    if (display_ != nullptr) {
      SDL_SetEventFilter(nullptr, nullptr);
    }
#if defined(QOR_LEAK_CHECK)
    // Under Wayland SDL 2.26 loses a few blocks as it starts, and the window's end unloads
    // the Mesa libraries that drew it, whose blocks then look lost as well: leaks are looked
    // for while all of that is still in place.
    if (wayland_ != nullptr) {
      __lsan_do_leak_check();
    }
#endif
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  int run(FormEvents& form) {
    assert(form_ == nullptr && "run() runs once");
    form_ = &form;
    try {
      show_window();
      if (!wait_for_first_activation()) {
        return kEndedStatus;
      }
      form.OnFormActivate();
      // An activation that returns leaves the window handling its events as they come.
      for (;;) {
        pump_events();
        if (SDL_WaitEvent(nullptr) == 0) {
          throw std::runtime_error(sdl_failure("cannot wait for the window's events"));
        }
      }
    } catch (const ProgramEnd&) {
      return kEndedStatus;
    } catch (const std::exception& error) {
      std::cerr << kProgramName << ": " << error.what() << '\n';
      return kFailedStatus;
    }
  }

  void pump_events() {
    assert(form_ != nullptr && "events are pumped only while the program runs");
    while (!kept_.empty()) {
      const SDL_Event event = kept_.front();
      kept_.pop_front();
      dispatch(event);
    }
    // One look at the window system; what arrives while the handlers run waits for the
    // next pump, so a flood of events cannot hold the display loop.
    SDL_PumpEvents();
    SDL_Event event;
    for (;;) {
      const int taken = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
      if (taken < 0) {
        throw std::runtime_error(sdl_failure("cannot take the window's events"));
      }
      if (taken == 0) {
        break;
      }
      dispatch(event);
    }
    // Every press of this pump has had its time; one that SDL did not report must not
    // pair with a later press.
    press_times_.clear();
  }

  Picture take_picture(int holder) const {
    if (holder < 1 || holder > kFrameCount) {
      throw std::invalid_argument("there is no image holder " + std::to_string(holder) +
                                  "; they run from 1 to " + std::to_string(kFrameCount));
    }
    return holders_[static_cast<std::size_t>(holder - 1)];
  }

  // The failure's cause goes to standard error here, as the caller has only the status.
  bool show_picture(const Picture& picture) {
    if (!picture) {
      std::cerr << kProgramName << ": there is no picture to show\n";
      return false;
    }
    try {
      drawing_->show(picture);
    } catch (const std::runtime_error& error) {
      std::cerr << kProgramName << ": " << error.what() << '\n';
      return false;
    }
    return true;
  }

 private:
  // No window-menu functions but moving, and no decorations but the title and border:
  // a window manager that honours this shows no buttons and no window menu.
  void ask_for_move_only(::Window window) {
    const Atom hints_atom = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    const std::array<long, 5> hints{kMotifFunctionsGiven | kMotifDecorationsGiven,
                                    kMotifFunctionMove,
                                    kMotifDecorationBorder | kMotifDecorationTitle, 0, 0};
    XChangeProperty(display_, window, hints_atom, hints_atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints.data()),
                    static_cast<int>(hints.size()));
    XFlush(display_);
  }

  // SDL asks for the position it chose itself; without that request a window manager
  // places the window where it puts new windows.
  void leave_placement_to_window_manager(::Window window) {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) {
      throw std::runtime_error("out of memory for the window's size hints");
    }
    long given = 0;
    if (XGetWMNormalHints(display_, window, hints, &given) != 0) {
      hints->flags &= ~(USPosition | PPosition);
      XSetWMNormalHints(display_, window, hints);
    }
    XFree(hints);
  }

  void show_window() {
    SDL_ShowWindow(window_.get());
    SDL_RaiseWindow(window_.get());
    // Keys typed into the window must reach it without a click first, also where no
    // window manager hands out the focus.
    if (display_ != nullptr && SDL_SetWindowInputFocus(window_.get()) != 0) {
      throw std::runtime_error(sdl_failure("cannot give the window the keyboard focus"));
    }
    if (wayland_ != nullptr) {
      // A compositor sizes a window that sets no limits as it likes, and a tiling one
      // such as sway tiles it; limits of the window's own size make it float at that size.
      // They count only once the window is shown, and must come before its first picture.
      SDL_SetWindowMinimumSize(window_.get(), kClientWidth, kClientHeight);
      SDL_SetWindowMaximumSize(window_.get(), kClientWidth, kClientHeight);
      // A Wayland window appears only with its first picture: Picture1 without a frame.
      repaint();
    }
  }

  // The window's first activation. Under X11: its first exposure or focus, waited for
  // while every other event is kept for the first pump; false when the window system asked
  // to close first. Under Wayland neither can be waited for: SDL 2.26 reports no exposure
  // there (it makes one only with libdecor), and a compositor that keeps new windows from
  // taking the focus, as GNOME's and KDE's prevention of focus stealing does, may never
  // give it. A Wayland window is on the screen once the compositor has taken its first
  // picture, so the activation comes when the compositor has answered after that picture,
  // whatever it does with the focus; its events wait for the first pump.
  bool wait_for_first_activation() {
    if (wayland_ != nullptr) {
      wait_for_compositor();
      return true;
    }
    for (;;) {
      SDL_Event event;
      if (SDL_WaitEvent(&event) == 0) {
        throw std::runtime_error(sdl_failure("cannot wait for the window's events"));
      }
      if (event.type == SDL_QUIT ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        return false;
      }
      if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                            event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)) {
        repaint();
        return true;
      }
      kept_.push_back(event);
    }
  }

  // The one place where the window system's events meet the window's handlers.
  void dispatch(const SDL_Event& event) {
    switch (event.type) {
      case SDL_TEXTINPUT:
        for (const std::int16_t code : key_codes_from_text(event.text.text)) {
          form_->OnPictureKeyPress(code);
        }
        break;
      case SDL_KEYDOWN: {
        // Keys that type text come as text input; the others may yield control characters,
        // which under X11 come from X itself (kControlCharacterEvent).
        if (display_ != nullptr) {
          break;
        }
        const SDL_Keycode key =
            event.key.keysym.sym == SDLK_KP_ENTER ? SDLK_RETURN : event.key.keysym.sym;
        if (const std::optional<std::int16_t> code = control_character(
                static_cast<char32_t>(key), (event.key.keysym.mod & KMOD_CTRL) != 0)) {
          form_->OnPictureKeyPress(*code);
        }
        break;
      }
      case kControlCharacterEvent:
        form_->OnPictureKeyPress(static_cast<std::int16_t>(event.user.code));
        break;
      case kClickEvent:
        form_->OnPictureClick();
        break;
      case kDoubleClickEvent:
        form_->OnPictureDblClick();
        break;
      case SDL_MOUSEMOTION: {
        // With no button held, only moves over the picture are its; a window forced larger
        // than its client area shows no picture beyond it.
        if (event.motion.state == 0 && !over_picture(event.motion.x, event.motion.y)) {
          break;
        }
        const ScalePosition position = pointer_scale(event.motion.x, event.motion.y);
        form_->OnPictureMouseMove(button_state(event.motion.state), shift_state(SDL_GetModState()),
                                  position.x, position.y);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT &&
            clicks_.press({press_time(event.button), event.button.x, event.button.y}) ==
                ClickJudge::Outcome::kDoubleClick) {
          form_->OnPictureDblClick();
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT &&
            clicks_.release(over_picture(event.button.x, event.button.y)) ==
                ClickJudge::Outcome::kClick) {
          form_->OnPictureClick();
        }
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          repaint();
        } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          throw ProgramEnd{};
        }
        break;
      case SDL_QUIT:
        // SDL's Wayland driver reports a lost connection as a request to quit.
        if (wayland_ != nullptr && wl_display_get_error(wayland_) != 0) {
          throw std::runtime_error(wayland_connection_lost());
        }
        throw ProgramEnd{};
      default:
        break;
    }
  }

  // When the press happened: the Wayland compositor's time where it gives one (under X11
  // presses are judged from the raw X events), else SDL's, which only tells when the
  // press was pumped.
  std::uint32_t press_time(const SDL_MouseButtonEvent& press) {
    if (press_times_.empty()) {
      return press.timestamp;
    }
    const std::uint32_t time = press_times_.front();
    press_times_.pop_front();
    return time;
  }

  // Runs as SDL queues each event, and sees each raw X event before the events SDL makes
  // of it. The pointer and the control characters are taken from the raw events, in their
  // place among SDL's events: X gives each button press its server time and every
  // position unclamped, where SDL clamps positions to the window whenever it has not
  // captured the pointer, and makes up a move to the window's edge when the pointer
  // leaves; and X gives each key press its own modifier state, where SDL's may lag behind
  // a quick Ctrl. SDL's own pointer events and the other raw events are dropped.
  static int SDLCALL read_x_events(void* session, SDL_Event* event) {
    auto& self = *static_cast<Session*>(session);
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
    self.drawing_->note(message);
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
      if (move.event != self.x_window_) {
        return 0;
      }
      *event = pointer_move(move);
      return 1;
    }
    if (raw.xany.window != self.x_window_) {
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

  // Xlib's handler of a lost connection must not return; it prints a screenful.
  static int connection_lost(Display* display) {
    std::cerr << kProgramName << ": lost the connection to display '" << DisplayString(display)
              << "'\n";
    _exit(kFailedStatus);
  }

  // Waits until the Wayland compositor has handled every request sent so far. Its events
  // go to a queue of their own, so SDL's events stay for SDL's pump.
  void wait_for_compositor() {
    wl_event_queue* queue = wl_display_create_queue(wayland_);
    if (queue == nullptr) {
      throw std::runtime_error("out of memory for a Wayland event queue");
    }
    const int answered = wl_display_roundtrip_queue(wayland_, queue);
    wl_event_queue_destroy(queue);
    if (answered < 0) {
      throw std::runtime_error(wayland_connection_lost());
    }
  }

  std::string wayland_connection_lost() const {
    return "lost the connection to Wayland display '" + wayland_name_ + "'";
  }

  void repaint() {
    drawing_->repaint();
  }

  std::array<Picture, kFrameCount> holders_;  // index 0 for Image1
  SdlVideo video_;
  std::unique_ptr<SDL_Window, WindowDestroyer> window_;
  std::unique_ptr<WindowDrawing> drawing_;
  Display* display_ = nullptr;     // the X display, when the window system is X11
  wl_display* wayland_ = nullptr;  // SDL's connection, when the window system is Wayland
  std::string wayland_name_;       // the Wayland display's name, for messages
  FormEvents* form_ = nullptr;
  std::deque<SDL_Event> kept_;             // events that came before the first activation
  std::deque<std::uint32_t> press_times_;  // Wayland's times of presses SDL has yet to hand out
  ::Window x_window_ = 0;                  // the X window, when the window system is X11
  int xinput_opcode_ = -1;                 // XInput's major opcode, where the server has it
  ClickJudge clicks_;
  std::unique_ptr<WaylandPressTimes> wayland_presses_;  // fills press_times_ under Wayland
};

SdlPlatform::SdlPlatform() : session_(std::make_unique<Session>()) {}

SdlPlatform::~SdlPlatform() = default;

int SdlPlatform::run(FormEvents& form) {
  return session_->run(form);
}

void SdlPlatform::pump_events() {
  session_->pump_events();
}

void SdlPlatform::end_program() {
  throw ProgramEnd{};
}

Picture SdlPlatform::take_picture(int holder) {
  return session_->take_picture(holder);
}

bool SdlPlatform::show_picture(const Picture& picture) {
  return session_->show_picture(picture);
}

}  // namespace player
