// The window size and picture of wayland_probe, a small SDL program that the Wayland
// harness's own tests run: every pixel's colour tells where it is.
#pragma once

#include <cstdint>

namespace e2e {

inline constexpr int kProbeWidth = 256;   // pixels
inline constexpr int kProbeHeight = 192;  // pixels
inline constexpr char kProbeTitle[] = "Wayland probe";

// 0xRRGGBB: red is the column, green the row, and blue alternates like a chessboard.
constexpr std::uint32_t probe_colour(int x, int y) {
  constexpr std::uint32_t kDarkBlue = 0x40;
  constexpr std::uint32_t kLightBlue = 0xC0;
  const std::uint32_t blue = (x + y) % 2 == 0 ? kDarkBlue : kLightBlue;
  return static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y) << 8 | blue;
}

}  // namespace e2e
