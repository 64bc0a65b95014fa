/*
 * Holds the X11 steps taken on a window that SDL has built but not yet shown.
 * ask_for_default_visual compares the window's visual with its screen's default visual; when they
 * differ it sets an SDL hint and returns true, and the caller must then build the window again.
 * ask_for_move_only writes the Motif hints property, and leave_placement_to_window_manager removes
 * the position request from the normal size hints. exit_on_lost_connection installs a handler that
 * ends the process when the connection to the X server fails.
 */
#include "x11_window.h"

#include <SDL.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <array>
#include <iostream>
#include <stdexcept>
#include <string>

#include "sdl_platform.h"

namespace player {
namespace {

// The Motif window-manager hints, property _MOTIF_WM_HINTS: five longs, the flags
// saying which fields count, the functions, the decorations, input mode and status.
constexpr long kMotifFunctionsGiven = 1L << 0;
constexpr long kMotifDecorationsGiven = 1L << 1;
constexpr long kMotifFunctionMove = 1L << 2;
// Decoration bits have their own numbering in their own field, so the border bit has the same
// value as kMotifDecorationsGiven without clashing with it.
constexpr long kMotifDecorationBorder = 1L << 1;
constexpr long kMotifDecorationTitle = 1L << 3;

// Xlib's handler of a lost connection must not return; it prints a screenful.
int connection_lost(Display* display) {
  std::cerr << kProgramName << ": lost the connection to display '" << DisplayString(display)
            << "'\n";
  // std::cerr is unit-buffered, so the message is already written when _exit ends the process
  // without running atexit handlers.
  _exit(kFailedStatus);
}

}  // namespace

bool ask_for_default_visual(Display* display, ::Window window) {
  XWindowAttributes attributes;
  // XGetWindowAttributes returns zero when it fails.
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    throw std::runtime_error("cannot read the window's attributes");
  }
  // The screen number comes from the window's own attributes, so the default visual belongs to the
  // screen the window is on.
  Visual* default_visual = DefaultVisual(display, XScreenNumberOfScreen(attributes.screen));
  if (attributes.visual == default_visual) {
    return false;
  }
  // The visual ID is passed as decimal text. The hint only affects windows SDL builds later, which
  // is why the caller must rebuild the window.
  SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID,
              std::to_string(XVisualIDFromVisual(default_visual)).c_str());
  return true;
}

void ask_for_move_only(Display* display, ::Window window) {
  const Atom hints_atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  const std::array<long, 5> hints{kMotifFunctionsGiven | kMotifDecorationsGiven, kMotifFunctionMove,
                                  kMotifDecorationBorder | kMotifDecorationTitle, 0, 0};
  // With format 32, Xlib takes each item from a C long on the client side, so the array holds
  // longs. The count is the five items, not bytes, and the property's type is the hints atom
  // itself.
  XChangeProperty(display, window, hints_atom, hints_atom, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints.data()),
                  static_cast<int>(hints.size()));
  // The flush sends the request now instead of waiting for the next call that empties Xlib's
  // output buffer.
  XFlush(display);
}

void leave_placement_to_window_manager(Display* display, ::Window window) {
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) {
    throw std::runtime_error("out of memory for the window's size hints");
  }
  long given = 0;
  // The return value is nonzero only when the window has the property. With no property, nothing
  // is written back.
  if (XGetWMNormalHints(display, window, hints, &given) != 0) {
    // Only the two position flags are cleared; the other size hints are written back unchanged.
    hints->flags &= ~(USPosition | PPosition);
    XSetWMNormalHints(display, window, hints);
  }
  XFree(hints);
}

void exit_on_lost_connection() {
  XSetIOErrorHandler(&connection_lost);
}

}  // namespace player
