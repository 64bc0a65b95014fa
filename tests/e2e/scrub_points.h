// Where the scrub tests put the pointer, under X and under Wayland alike: a column in the
// middle of the picture, at four heights.
#pragma once

namespace e2e {

struct Point {
  int x;  // pixels of the window's client area
  int y;
};

inline constexpr Point kScrubStart{190, 100};
inline constexpr Point kScrubLower{190, 160};
inline constexpr Point kScrubLowest{190, 220};
inline constexpr Point kScrubHigher{190, 130};

}  // namespace e2e
