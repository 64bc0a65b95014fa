// Part of the platform layer: the pixel values that show the client area's colours in an
// X window, on displays of any depth and visual class.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "window_layout.h"

namespace player {

class X11Colours {
 public:
  // Gives `window`, whose attributes are `attributes`, the screen's default colormap,
  // which is the one a display shows whatever window has the focus, when the window has the
  // default visual.
  X11Colours(Display* display, ::Window window, const XWindowAttributes& attributes);
  ~X11Colours();
  X11Colours(const X11Colours&) = delete;
  X11Colours& operator=(const X11Colours&) = delete;

  // The pixel that shows `colour`, or the nearest one the colormap has when no cell is
  // left for it. Each colour takes its cell once.
  std::uint32_t pixel_of(const Rgb& colour);

 private:
  struct Allocated {
    Rgb colour;
    unsigned long pixel;
    bool own_cell;  // taken by this program, so freed with it
  };

  unsigned long nearest_pixel(const Rgb& colour) const;

  Display* display_;
  Colormap colormap_;
  int cells_;  // entries of the colormap
  std::vector<Allocated> allocated_;
};

}  // namespace player
