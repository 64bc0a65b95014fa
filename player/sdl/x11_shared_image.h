// Part of the platform layer: the client area as an MIT-SHM image that the X server reads
// straight from this program's memory, so that a frame reaches the screen without the
// program waiting for the server.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>

#include "window_drawing.h"
#include "x11_canvas.h"
#include "x11_shared_memory.h"

namespace player {

// A put does not wait: the server announces with a completion event when it has read the
// image, and only then may the image change. One image, not two, so that a frame waiting
// to be shown always holds the program back until the server has shown it.
class SharedImageDrawing final : public WindowDrawing {
 public:
  // Draws on `canvas`, which it takes; nothing, leaving the canvas to the caller, when the
  // X server cannot read this program's memory: MIT-SHM is missing, or the server runs on
  // another machine or in another IPC namespace. Throws when the memory cannot be had
  // here. Runs while the window is hidden.
  static std::unique_ptr<SharedImageDrawing> create(std::unique_ptr<X11Canvas>& canvas);

  ~SharedImageDrawing() override;
  SharedImageDrawing(const SharedImageDrawing&) = delete;
  SharedImageDrawing& operator=(const SharedImageDrawing&) = delete;

  void show(const Picture& picture) override;
  void repaint() override;
  // Notes the completion of a put, which SDL may read before this drawing waits for it.
  void note(const SDL_SysWMmsg& message) override;

 private:
  explicit SharedImageDrawing(std::unique_ptr<X11Canvas> canvas);

  bool is_completion(const XEvent& event) const;
  static Bool completion_predicate(Display*, XEvent* event, XPointer drawing);
  void wait_until_read();
  void put(int first, int last);

  std::unique_ptr<X11Canvas> canvas_;
  XShmSegmentInfo segment_{};  // the image's, a copy of the memory's
  XImage* image_ = nullptr;
  std::unique_ptr<SharedMemory> memory_;
  int completion_type_ = 0;
  bool being_read_ = false;  // a put is not complete yet: the image must not change
};

}  // namespace player
