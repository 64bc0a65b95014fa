#include "x11_shared_image.h"

#include <stdexcept>
#include <utility>

namespace player {

std::unique_ptr<SharedImageDrawing> SharedImageDrawing::create(std::unique_ptr<X11Canvas>& canvas) {
  auto drawing = std::unique_ptr<SharedImageDrawing>(new SharedImageDrawing(std::move(canvas)));
  X11Canvas& taken = *drawing->canvas_;
  Display* display = taken.display();
  drawing->image_ =
      XShmCreateImage(display, taken.visual(), static_cast<unsigned>(taken.depth()), ZPixmap,
                      nullptr, &drawing->segment_, kClientWidth, kClientHeight);
  if (drawing->image_ == nullptr) {
    throw std::runtime_error("cannot make the window's shared image");
  }
  drawing->memory_ = SharedMemory::attach(
      display, static_cast<std::size_t>(drawing->image_->bytes_per_line) * kClientHeight);
  if (!drawing->memory_) {
    canvas = std::move(drawing->canvas_);
    return nullptr;
  }
  drawing->segment_ = drawing->memory_->segment();
  drawing->image_->data = reinterpret_cast<char*>(drawing->memory_->data());
  taken.start(*drawing->image_);
  drawing->completion_type_ = XShmGetEventBase(display) + ShmCompletion;
  return drawing;
}

SharedImageDrawing::SharedImageDrawing(std::unique_ptr<X11Canvas> canvas)
    : canvas_(std::move(canvas)) {}

// The image's memory is the shared memory's: XDestroyImage frees only the image.
SharedImageDrawing::~SharedImageDrawing() {
  if (image_ != nullptr) {
    XDestroyImage(image_);
  }
}

void SharedImageDrawing::show(const Picture& picture) {
  wait_until_read();
  if (const std::optional<RowSpan> changed = canvas_->show(picture)) {
    put(changed->first, changed->last);
  }
}

void SharedImageDrawing::repaint() {
  wait_until_read();
  put(0, kClientHeight - 1);
}

void SharedImageDrawing::note(const SDL_SysWMmsg& message) {
  if (message.subsystem == SDL_SYSWM_X11 && is_completion(message.msg.x11.event)) {
    being_read_ = false;
  }
}

bool SharedImageDrawing::is_completion(const XEvent& event) const {
  return event.type == completion_type_ &&
         reinterpret_cast<const XShmCompletionEvent&>(event).drawable == canvas_->window();
}

Bool SharedImageDrawing::completion_predicate(Display*, XEvent* event, XPointer drawing) {
  return reinterpret_cast<const SharedImageDrawing*>(drawing)->is_completion(*event) ? True : False;
}

// The completion has normally long arrived, and SDL may have read it already, which
// note() has seen. Takes the completion alone from the queue, leaving every other event
// to SDL in its order.
void SharedImageDrawing::wait_until_read() {
  if (!being_read_) {
    return;
  }
  XEvent completion;
  XIfEvent(canvas_->display(), &completion, &completion_predicate,
           reinterpret_cast<XPointer>(this));
  being_read_ = false;
}

// Puts client rows `first` to `last` on the screen without waiting for the server; the
// server clips them to the window's size.
void SharedImageDrawing::put(int first, int last) {
  if (XShmPutImage(canvas_->display(), canvas_->window(), canvas_->context(), image_, 0, first, 0,
                   first, kClientWidth, static_cast<unsigned>(last - first + 1), True) == False) {
    throw std::runtime_error("cannot put the frame into the window");
  }
  being_read_ = true;
  XFlush(canvas_->display());
}

}  // namespace player
