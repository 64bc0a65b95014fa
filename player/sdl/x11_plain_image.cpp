#include "x11_plain_image.h"

#include <stdexcept>
#include <utility>

namespace player {
namespace {

constexpr int kRowAlignmentBits = 32;  // each image row starts on a 32-bit boundary

}  // namespace

PlainImageDrawing::PlainImageDrawing(std::unique_ptr<X11Canvas> canvas)
    : canvas_(std::move(canvas)),
      image_(XCreateImage(canvas_->display(), canvas_->visual(),
                          static_cast<unsigned>(canvas_->depth()), ZPixmap, 0, nullptr,
                          kClientWidth, kClientHeight, kRowAlignmentBits, 0)) {
  if (image_ == nullptr) {
    throw std::runtime_error("cannot make the window's image");
  }
  pixels_.resize(static_cast<std::size_t>(image_->bytes_per_line) * kClientHeight);
  image_->data = reinterpret_cast<char*>(pixels_.data());
  canvas_->start(*image_);
}

PlainImageDrawing::~PlainImageDrawing() {
  // The memory is the vector's, not Xlib's to free.
  image_->data = nullptr;
  XDestroyImage(image_);
}

void PlainImageDrawing::show(const Picture& picture) {
  if (const std::optional<RowSpan> changed = canvas_->show(picture)) {
    put(changed->first, changed->last);
  }
}

void PlainImageDrawing::repaint() {
  put(0, kClientHeight - 1);
}

// Sends client rows `first` to `last` without waiting for the server, which clips them to
// the window's size.
void PlainImageDrawing::put(int first, int last) {
  XPutImage(canvas_->display(), canvas_->window(), canvas_->context(), image_, 0, first, 0, first,
            kClientWidth, static_cast<unsigned>(last - first + 1));
  XFlush(canvas_->display());
}

}  // namespace player
