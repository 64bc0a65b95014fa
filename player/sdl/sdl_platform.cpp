// The platform layer over SDL2: the window's life and its event pump.
// Implements: the 72 image holders with their frames; Form1's window (title, fixed border
// without buttons, 384 x 302 client area) built, shown and activated once; the event pump,
// whose one switch (dispatch) turns the window system's events into calls of the five
// handlers; and the program end, close requests and errors as the exit status.
// Elsewhere: Picture1's drawing (window_drawing.h); under X11 the raw events
// (x11_event_reader.h) and the window manager's side of the window (x11_window.h); under
// Wayland the round trip and lost connection (wayland_connection.h) and the compositor's
// press times (wayland_press_times.h).
#include "sdl_platform.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "double_click.h"
#include "embedded_frames.h"
#include "own_events.h"
#include "pointer_scale.h"
#include "text_input.h"
#include "wayland_connection.h"
#include "wayland_press_times.h"
#include "window_drawing.h"
#include "window_layout.h"
#include "window_systems.h"
#include "x11_event_reader.h"
#include "x11_window.h"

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

// Form1's window, still hidden; under X11 built again where SDL chose another visual than
// the screen's default (x11_window.h).
std::unique_ptr<SDL_Window, WindowDestroyer> form_window() {
  auto window = hidden_window();
  const SDL_SysWMinfo info = window_system_info(window.get());
  if (info.subsystem != SDL_SYSWM_X11 ||
      !ask_for_default_visual(info.info.x11.display, info.info.x11.window)) {
    return window;
  }
  window.reset();
  return hidden_window();
}

}  // namespace

class SdlPlatform::Session {
 public:
  Session() : holders_(frames_for_holders()), window_(form_window()) {
    const SDL_SysWMinfo info = window_system_info(window_.get());
    drawing_ = make_window_drawing(window_.get(), info);
    window_system_ = info.subsystem;
    if (info.subsystem == SDL_SYSWM_X11) {
      Display* display = info.info.x11.display;
      const ::Window window = info.info.x11.window;
      ask_for_move_only(display, window);
      leave_placement_to_window_manager(display, window);
      exit_on_lost_connection();
      x11_events_.emplace(display, window, *drawing_);
    } else if (info.subsystem == SDL_SYSWM_WAYLAND) {
      wayland_.emplace(info.info.wl.display);
      wayland_presses_ = std::make_unique<WaylandPressTimes>(
          info.info.wl.display, [this](std::uint32_t time_ms) { press_times_.push_back(time_ms); });
    }
    // The window takes no dropped files or texts, whose names SDL would hand over to be
    // freed.
    SDL_EventState(SDL_DROPFILE, SDL_DISABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    SDL_StartTextInput();
  }

  ~Session() {
#if defined(QOR_LEAK_CHECK)
    // Under Wayland SDL 2.26 loses a few blocks as it starts, and the window's end unloads
    // the Mesa libraries that drew it, whose blocks then look lost as well: leaks are looked
    // for while all of that is still in place.
    if (wayland_) {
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
  void show_window() {
    SDL_ShowWindow(window_.get());
    SDL_RaiseWindow(window_.get());
    // Keys typed into the window must reach it without a click first, also where no
    // window manager hands out the focus.
    if (window_system_ == SDL_SYSWM_X11 && SDL_SetWindowInputFocus(window_.get()) != 0) {
      throw std::runtime_error(sdl_failure("cannot give the window the keyboard focus"));
    }
    if (wayland_) {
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
    if (wayland_) {
      wayland_->wait_for_compositor();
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
        if (window_system_ == SDL_SYSWM_X11) {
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
        if (wayland_) {
          wayland_->throw_if_lost();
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

  void repaint() {
    drawing_->repaint();
  }

  std::array<Picture, kFrameCount> holders_;  // index 0 for Image1
  SdlVideo video_;
  std::unique_ptr<SDL_Window, WindowDestroyer> window_;
  std::unique_ptr<WindowDrawing> drawing_;
  SDL_SYSWM_TYPE window_system_ = SDL_SYSWM_UNKNOWN;
  FormEvents* form_ = nullptr;
  std::deque<SDL_Event> kept_;             // events that came before the first activation
  std::deque<std::uint32_t> press_times_;  // Wayland's times of presses SDL has yet to hand out
  ClickJudge clicks_;  // judges SDL's presses; under X11 the reader judges X's own
  std::optional<X11EventReader> x11_events_;            // under X11
  std::optional<WaylandConnection> wayland_;            // under Wayland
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
