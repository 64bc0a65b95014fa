// Drawing into 32-bit pixels of the client area: Picture1's edge and background, and a
// frame's 1-bit rows expanded a byte at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "frame_bitmap.h"
#include "window_layout.h"

namespace player {

// The 32-bit pixels of a copy of the client area or of a part of it.
struct PixelArea {
  std::uint8_t* top_left;
  std::ptrdiff_t pitch;  // bytes from one row to the next

  std::uint32_t* row(int y) const { return reinterpret_cast<std::uint32_t*>(top_left + y * pitch); }

  // The part that shows a frame, inside Picture1's edge.
  PixelArea inner() const {
    return {reinterpret_cast<std::uint8_t*>(row(kPictureBorderWidth) + kPictureBorderWidth), pitch};
  }
};

// Picture1 without a picture, as far as the client area shows it: its sunken edge and
// background, each colour turned into a pixel by `pixel_of`.
void draw_picture_box(const PixelArea& client,
                      const std::function<std::uint32_t(const Rgb&)>& pixel_of);

// Rows `first` to `last` of a frame, both included.
struct RowSpan {
  int first;
  int last;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// The eight pixels of each byte of a picture row, leftmost pixel first: a row expands by
// copying whole entries, several times faster than testing bit by bit.
class ByteExpansion {
 public:
  ByteExpansion(std::uint32_t black, std::uint32_t white);

  // Expands the picture's 1-bit rows into the inner area, its top-left pixel on the inner
  // area's top-left pixel.
  void draw(const PixelArea& inner, const FramePicture& picture) const;

  // The same where the inner area already shows `before`: expands only the bytes that
  // differ from it, which writes far less memory. Gives the rows that changed, nothing
  // when none did.
  std::optional<RowSpan> draw_changes(const PixelArea& inner, const FramePicture& picture,
                                      const FramePicture& before) const;

 private:
  static constexpr std::size_t kPixelsPerByte = 8;
  static constexpr std::size_t kRowBytes = (kFrameWidth + kPixelsPerByte - 1) / kPixelsPerByte;
  static constexpr std::size_t kPixelsInLastByte = kFrameWidth - (kRowBytes - 1) * kPixelsPerByte;

  void expand(std::uint32_t* row, std::size_t byte, std::uint8_t bits) const;

  std::array<std::array<std::uint32_t, kPixelsPerByte>, 256> pixels_;
};

}  // namespace player
