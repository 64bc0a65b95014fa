// A rectangle read back from the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace e2e {

inline constexpr std::uint32_t kBlack = 0x000000;  // 0xRRGGBB
inline constexpr std::uint32_t kWhite = 0xFFFFFF;

struct ScreenImage {
  int width = 0;                      // pixels
  int height = 0;                     // pixels
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row from the top-left

  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

}  // namespace e2e
