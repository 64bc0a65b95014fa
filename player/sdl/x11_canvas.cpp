/*
 * Reads the window's attributes once and hands them to a private constructor that builds the
 * colour table and a graphics context, then sets the window's background. start() wraps the
 * caller's XImage in a ClientImage that does the drawing. It must run before show(), which
 * forwards the picture and returns the rows that changed.
 */
#include "x11_canvas.h"

#include <cassert>
#include <stdexcept>
#include <string>

namespace player {
namespace {

// Whole bytes per pixel are what the expansion copies; every display of the last decades
// has them (8, 16, 24 and 32 bits), unlike the 1- and 4-bit ones before.
PixelFormat pixel_format(const XImage& image) {
  // Only whole bytes up to four pass: 24 bits gives 3 bytes, while 12 bits (12 % 8 = 4) or 40 bits
  // throws.
  if (image.bits_per_pixel % 8 != 0 || image.bits_per_pixel > 32) {
    throw std::runtime_error("the display stores " + std::to_string(image.bits_per_pixel) +
                             " bits per pixel; this program draws 8, 16, 24 or 32");
  }
  return {image.bits_per_pixel / 8,
          image.byte_order == LSBFirst ? std::endian::little : std::endian::big};
}

XWindowAttributes attributes_of(Display* display, ::Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    throw std::runtime_error("cannot read the window's attributes");
  }
  return attributes;
}

}  // namespace

// Delegates so that the attributes are read once and every member built from them shares the same
// values.
X11Canvas::X11Canvas(Display* display, ::Window window)
    : X11Canvas(display, window, attributes_of(display, window)) {}

X11Canvas::X11Canvas(Display* display, ::Window window, const XWindowAttributes& attributes)
    : display_(display),
      window_(window),
      visual_(attributes.visual),
      depth_(attributes.depth),
      colours_(display, window, attributes),
      context_(XCreateGC(display, window, 0, nullptr)) {
  XSetWindowBackground(display, window, colours_.pixel_of(kWindowBackground));
}

X11Canvas::~X11Canvas() {
  XFreeGC(display_, context_);
}

void X11Canvas::start(XImage& image) {
  assert(image.width == kClientWidth && image.height == kClientHeight && image.data != nullptr &&
         "an image of the client area with its memory");
  // The lambda holds this canvas, so every colour the ClientImage asks for goes through colours_,
  // which caches it.
  client_.emplace(reinterpret_cast<std::uint8_t*>(image.data), image.bytes_per_line,
                  pixel_format(image),
                  [this](const Rgb& colour) { return colours_.pixel_of(colour); });
}

std::optional<RowSpan> X11Canvas::show(const Picture& picture) {
  assert(client_ && "the canvas is started before the first show");
  return client_->show(picture);
}

}  // namespace player
