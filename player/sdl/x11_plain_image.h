// Part of the platform layer: the client area as an image in this program's memory that
// each put sends to the X server in its requests, for servers that cannot read this
// program's memory (no MIT-SHM, another machine, another IPC namespace).
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "window_drawing.h"
#include "x11_canvas.h"

namespace player {

class PlainImageDrawing final : public WindowDrawing {
 public:
  // Draws on `canvas`. Runs while the window is hidden.
  explicit PlainImageDrawing(std::unique_ptr<X11Canvas> canvas);
  ~PlainImageDrawing() override;
  PlainImageDrawing(const PlainImageDrawing&) = delete;
  PlainImageDrawing& operator=(const PlainImageDrawing&) = delete;

  void show(const Picture& picture) override;
  void repaint() override;

 private:
  void put(int first, int last);

  std::unique_ptr<X11Canvas> canvas_;
  XImage* image_;
  std::vector<std::uint8_t> pixels_;  // the image's memory
};

}  // namespace player
