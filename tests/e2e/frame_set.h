// The 72 frame bitmaps as the screen must show them, for telling which frame a window
// shows by comparing every pixel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "screen_image.h"

namespace e2e {

class FrameSet {
 public:
  // Reads frame01.bmp to frame72.bmp from `folder`. Throws std::runtime_error when one
  // is missing or not a frame bitmap, or when two are equal and so cannot be told apart.
  explicit FrameSet(const std::filesystem::path& folder);

  // The number (1 to 72) of the frame that `image` shows pixel for pixel, black and
  // white, with the frame's top-left pixel at (left, top); nothing when it shows none.
  std::optional<int> find(const ScreenImage& image, int left, int top) const;

  // The numbers of the frames of which `image`, cut off at its right and bottom edges,
  // shows what fits, pixel for pixel, with the frame's top-left pixel at (left, top). Such
  // a part may be common to several frames.
  std::vector<int> find_part(const ScreenImage& image, int left, int top) const;

 private:
  using Bits = std::vector<std::uint64_t>;  // one bit per pixel, row by row, 1 for white

  std::vector<Bits> frames_;  // entry i: frame i + 1
};

}  // namespace e2e
