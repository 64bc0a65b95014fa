// Part of the platform layer: under X11 the pointer, the clicks and the control characters
// come from the raw X events, which give each button press its server time, every position
// unclamped and each key press its own modifier state, where SDL's events may not. The
// reader sees each raw event as SDL queues it and puts SDL's pointer moves and the program's
// own events (own_events.h) in its place among SDL's events.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

#include "double_click.h"
#include "window_drawing.h"

namespace player {

class X11EventReader {
 public:
  // Reads the raw events of `window` on `display`, SDL's connection, and hands every event
  // of the window system's own that SDL reads to `drawing`; all three outlive this object.
  // Takes the program's own event numbers from SDL, which must have given out none before,
  // and is SDL's event filter until it is destroyed.
  X11EventReader(Display* display, ::Window window, WindowDrawing& drawing);
  ~X11EventReader();
  X11EventReader(const X11EventReader&) = delete;
  X11EventReader& operator=(const X11EventReader&) = delete;

 private:
  static int SDLCALL read_x_events(void* reader, SDL_Event* event);

  ::Window window_;
  WindowDrawing& drawing_;
  int xinput_opcode_ = -1;  // XInput's major opcode, where the server has it
  ClickJudge clicks_;
};

}  // namespace player
