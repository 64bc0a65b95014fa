// The client area's pixels in the window system's own pixel format: Picture1's edge and
// background, and each shown frame expanded from its 1-bit rows a byte at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "frame_bitmap.h"
#include "window_layout.h"

namespace player {

// How a window system stores one pixel in memory.
struct PixelFormat {
  int bytes_per_pixel;     // 1 to 4
  std::endian byte_order;  // of the bytes of one pixel
};

// The pixel value that shows a colour, in the format at hand.
using PixelOf = std::function<std::uint32_t(const Rgb&)>;

// Rows `first` to `last`, both included.
struct RowSpan {
  int first;
  int last;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// The eight pixels of each byte of a frame row, leftmost first, ready to copy: a row
// expands by copying whole entries, several times faster than testing bit by bit.
class ByteExpansion {
 public:
  ByteExpansion(PixelFormat format, std::uint32_t black, std::uint32_t white);

  // Expands the bytes of `picture` that differ from `before` (all of them when there is
  // nothing before) into the pixels whose top-left one is at `top_left`, rows `pitch` bytes
  // apart. Gives the frame rows that changed; nothing when none did.
  std::optional<RowSpan> draw(std::uint8_t* top_left, std::ptrdiff_t pitch,
                              const FramePicture& picture, const FramePicture* before) const;

 private:
  static constexpr std::size_t kPixelsPerByte = 8;

  template <std::size_t kBytesPerPixel>
  std::optional<RowSpan> draw_as(std::uint8_t* top_left, std::ptrdiff_t pitch,
                                 const FramePicture& picture, const FramePicture* before) const;

  std::size_t bytes_per_pixel_;
  std::vector<std::uint8_t> pixels_;  // for each byte value, its eight pixels as stored
};

// The client area, kClientWidth x kClientHeight pixels, in memory that the window system
// reads: shared with the X server, handed to it in a request, or a surface of SDL's.
class ClientImage {
 public:
  // Views the pixels at `top_left`, rows `pitch` bytes apart, which outlive this object,
  // and draws Picture1 without a picture into them.
  ClientImage(std::uint8_t* top_left, std::ptrdiff_t pitch, PixelFormat format,
              const PixelOf& pixel_of);

  // Makes `picture` Picture1's picture, redrawing only the bytes that differ from the one
  // before. Gives the client rows that changed; nothing when none did.
  std::optional<RowSpan> show(const Picture& picture);

 private:
  std::ptrdiff_t pitch_;
  std::uint8_t* inner_;  // the inner area's top-left pixel
  ByteExpansion expansion_;
  Picture shown_;  // Picture1's picture, none before the first show
};

}  // namespace player
