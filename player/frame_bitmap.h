// The frame bitmap format: a complete 1-bit BMP file of 380 x 300 pixels with a
// two-colour palette (index 0 black, index 1 white), and the picture view over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace player {

inline constexpr int kFrameWidth = 380;               // pixels
inline constexpr int kFrameHeight = 300;              // pixels
inline constexpr int kFrameRowBytes = 48;             // one row, padded to four bytes
inline constexpr std::size_t kPixelRowsOffset = 62;   // bytes: file header, info header, palette
inline constexpr std::size_t kPixelRowsSize = 14400;  // bytes: 300 rows of 48
inline constexpr std::size_t kFrameFileSize = 14462;  // bytes
inline constexpr int kFrameCount = 72;                // frames in the set
inline constexpr int kStepsPerTurn = 18;              // frames per lift setting, 20 degrees apart
inline constexpr int kLiftSettings = 4;

// Describes the first thing in `file` that breaks the frame bitmap format (naming the
// field and the value found), or nothing when the file is a valid frame bitmap.
std::optional<std::string> frame_bitmap_fault(std::span<const std::uint8_t> file);

// One frame's picture: a view of the pixel rows inside a frame bitmap file that outlives
// it. Nothing is copied or converted.
class FramePicture {
 public:
  // `file` must be a valid frame bitmap (checked with an assertion).
  explicit FramePicture(std::span<const std::uint8_t> file);

  // Row y counted from the top (0 to 299): 48 bytes, leftmost pixel in the top bit of
  // the first byte, 1 for white.
  std::span<const std::uint8_t> row(int y) const;

  bool is_white(int x, int y) const;

 private:
  std::span<const std::uint8_t> pixel_rows_;  // as stored: bottom row first
};

// A shared reference to a picture, as image holders hand them out.
using Picture = std::shared_ptr<const FramePicture>;

}  // namespace player
