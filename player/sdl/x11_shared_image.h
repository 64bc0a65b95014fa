// Part of the platform layer: the client area as an MIT-SHM image that the X server
// reads straight from this program's memory, in place of SDL's window surface, which
// waits for the server on every update.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <memory>
#include <optional>

#include "frame_bitmap.h"
#include "frame_expansion.h"
#include "sdl_platform.h"

namespace player {

// A put does not wait: the server announces with a completion event when it has read the
// image, and only then may the image change. One image, not two, so that a frame waiting
// to be shown always holds the program back until the server has shown it.
class SharedClientImage {
 public:
  // Nothing when the server cannot read this program's shared memory or the window's
  // pixels are not 32-bit true colour in this machine's byte order. Throws when the
  // shared memory cannot be had. Runs while the window is hidden.
  static std::unique_ptr<SharedClientImage> create(Display* display, ::Window window);

  ~SharedClientImage();
  SharedClientImage(const SharedClientImage&) = delete;
  SharedClientImage& operator=(const SharedClientImage&) = delete;

  // Draws the picture into the inner area, once the server has read the image, and puts
  // the rows that changed on the screen. False, reported, when it cannot.
  bool show(const Picture& picture);

  // Puts the whole client area on the screen again. False when it cannot.
  bool put_again();

  // Takes note of a raw X event that SDL has read, which may be the completion of a put.
  void note(const XEvent& event);

 private:
  SharedClientImage(Display* display, ::Window window);

  PixelArea client() const;
  void map_memory();
  bool attach();
  bool is_completion(const XEvent& event) const;
  static Bool completion_predicate(Display*, XEvent* event, XPointer image);
  void wait_until_read();
  bool put(int first, int last);

  Display* display_;
  ::Window window_;
  GC context_;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
  std::optional<ByteExpansion> expansion_;  // for the window's pixel format
  Picture drawn_;                           // the picture in the inner area, none at first
  int completion_type_ = 0;
  bool being_read_ = false;  // a put is not complete yet: the image must not change
};

}  // namespace player
