/*
 * Keeps a frame's pixels as one flag each in a flat vector, all white at construction; both
 * accessors go through index_of, which asserts the pixel lies in the frame.
 */
#include "canvas.h"

#include <cassert>
#include <cstddef>

#include "frame_bitmap.h"

namespace artwork {
namespace {

std::size_t index_of(Pixel pixel) {
  assert(pixel.x >= 0 && pixel.x < player::kFrameWidth && pixel.y >= 0 &&
         pixel.y < player::kFrameHeight && "pixel outside the frame");
  // Row by row from the top: pixel (3, 2) lands at 2 * kFrameWidth + 3.
  return static_cast<std::size_t>(pixel.y) * player::kFrameWidth +
         static_cast<std::size_t>(pixel.x);
}

}  // namespace

Canvas::Canvas()
    : black_(static_cast<std::size_t>(player::kFrameWidth) * player::kFrameHeight, false) {}

void Canvas::set_black(Pixel pixel) {
  black_[index_of(pixel)] = true;
}

bool Canvas::is_black(Pixel pixel) const {
  return black_[index_of(pixel)];
}

}  // namespace artwork
