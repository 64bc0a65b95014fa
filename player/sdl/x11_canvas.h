// Part of the platform layer: what the two X11 drawings share. The window's colours and
// background, a graphics context, and the client area drawn into an XImage in the window's
// own pixel format, whatever the display's depth and visual.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>

#include "client_image.h"
#include "frame_bitmap.h"
#include "x11_colours.h"

namespace player {

class X11Canvas {
 public:
  // Gives the window its background colour, which the X server shows beyond the client
  // area when the window is forced larger. Runs while the window is hidden.
  X11Canvas(Display* display, ::Window window);
  ~X11Canvas();
  X11Canvas(const X11Canvas&) = delete;
  X11Canvas& operator=(const X11Canvas&) = delete;

  Display* display() const { return display_; }
  ::Window window() const { return window_; }
  GC context() const { return context_; }
  Visual* visual() const { return visual_; }
  int depth() const { return depth_; }

  // Draws Picture1 without a picture into `image`, kClientWidth x kClientHeight pixels of
  // the window's visual and depth, whose memory is in place and outlives this object.
  // Throws std::runtime_error when this program cannot draw the display's pixels.
  void start(XImage& image);

  // Makes `picture` Picture1's picture in the image. Gives the client rows that changed.
  std::optional<RowSpan> show(const Picture& picture);

 private:
  X11Canvas(Display* display, ::Window window, const XWindowAttributes& attributes);

  Display* display_;
  ::Window window_;
  Visual* visual_;
  int depth_;
  X11Colours colours_;
  GC context_;
  std::optional<ClientImage> client_;  // once started
};

}  // namespace player
