// Part of the platform layer: where Picture1 is drawn and how it reaches the screen. One of
// three ways is chosen once, when the window is built: under X11 an image in memory shared
// with the X server, else an image sent in requests; without X11, SDL's window surface.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <memory>

#include "frame_bitmap.h"

namespace player {

class WindowDrawing {
 public:
  virtual ~WindowDrawing() = default;

  // Makes `picture` Picture1's picture and sends the rows that changed to the screen,
  // without waiting for the window system to show them. Throws std::runtime_error naming
  // the cause when it cannot.
  virtual void show(const Picture& picture) = 0;

  // Puts the whole window on the screen again, whatever size it has been forced to: the
  // client area as far as it fits, and the window's background beyond it. Throws
  // std::runtime_error when it cannot.
  virtual void repaint() = 0;

  // Takes note of an event of the window system's own, read by SDL.
  virtual void note(const SDL_SysWMmsg& /*message*/) {}
};

// The drawing for `window`, built while the window is hidden. Throws std::runtime_error
// when there is none: a display whose pixels this program cannot draw, or a failure of the
// window system.
std::unique_ptr<WindowDrawing> make_window_drawing(SDL_Window* window, const SDL_SysWMinfo& info);

}  // namespace player
