/*
 * Draws into 32-bit client-area pixels. draw_picture_box paints Picture1's edge and background,
 * converting each pixel's colour with pixel_of. ByteExpansion holds a 256-entry table with eight
 * pixels per byte value. draw expands every byte of a frame, while draw_changes expands only the
 * bytes that differ from the frame already shown and returns the rows it touched. Both go through
 * expand, which copies only the pixels that a row's last byte really holds.
 */
#include "frame_expansion.h"

#include <cstring>
#include <span>

namespace player {

void draw_picture_box(const PixelArea& client,
                      const std::function<std::uint32_t(const Rgb&)>& pixel_of) {
  for (int y = 0; y < kClientHeight; ++y) {
    std::uint32_t* pixel = client.row(y);
    for (int x = 0; x < kClientWidth; ++x) {
      pixel[x] = pixel_of(picture_box_colour(x, y));
    }
  }
}

ByteExpansion::ByteExpansion(std::uint32_t black, std::uint32_t white) {
  const std::array<std::uint32_t, 2> colours{black, white};
  for (std::size_t byte = 0; byte < pixels_.size(); ++byte) {
    for (std::size_t bit = 0; bit < kPixelsPerByte; ++bit) {
      // Bit 7 is the leftmost pixel and a set bit gives white.
      pixels_[byte][bit] = colours[(byte >> (kPixelsPerByte - 1 - bit)) & 1U];
    }
  }
}

void ByteExpansion::draw(const PixelArea& inner, const FramePicture& picture) const {
  for (int y = 0; y < kFrameHeight; ++y) {
    const std::span<const std::uint8_t> bits = picture.row(y);
    std::uint32_t* const pixels = inner.row(y);
    for (std::size_t byte = 0; byte < kRowBytes; ++byte) {
      expand(pixels, byte, bits[byte]);
    }
  }
}

// This is correct only when the inner area already shows `before`, because bytes equal to it are
// left as they are.
std::optional<RowSpan> ByteExpansion::draw_changes(const PixelArea& inner,
                                                   const FramePicture& picture,
                                                   const FramePicture& before) const {
  std::optional<RowSpan> changed;
  for (int y = 0; y < kFrameHeight; ++y) {
    const std::span<const std::uint8_t> bits = picture.row(y);
    const std::span<const std::uint8_t> old_bits = before.row(y);
    bool row_changed = false;
    for (std::size_t byte = 0; byte < kRowBytes; ++byte) {
      if (bits[byte] != old_bits[byte]) {
        expand(inner.row(y), byte, bits[byte]);
        row_changed = true;
      }
    }
    if (row_changed) {
      // The first changed row is kept and the end moves on. Changes in rows 4 and 9 give {4, 9}.
      changed = RowSpan{changed ? changed->first : y, y};
    }
  }
  return changed;
}

// Every byte but a row's last, which holds fewer pixels, copies a fixed size: a few moves.
void ByteExpansion::expand(std::uint32_t* row, std::size_t byte, std::uint8_t bits) const {
  std::uint32_t* const pixel = row + byte * kPixelsPerByte;
  if (byte + 1 < kRowBytes) {
    std::memcpy(pixel, pixels_[bits].data(), sizeof(pixels_[0]));
  } else {
    // For example, a width of 100 leaves 4 pixels in the last byte, so only 16 bytes are copied.
    std::memcpy(pixel, pixels_[bits].data(), kPixelsInLastByte * sizeof(std::uint32_t));
  }
}

}  // namespace player
