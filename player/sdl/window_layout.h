// The geometry of the player's window and of Picture1 inside it, in pixels, with the
// window's title and the colours of the picture box's background and sunken edge.
#pragma once

#include <array>
#include <cstdint>

#include "frame_bitmap.h"

namespace player {

// A leading blank, and two blanks before "SpaceBar" and before "ESC".
inline constexpr char kWindowTitle[] =
    " QOR Compared To Existing Vo4Voded  SpaceBar+-*/mouse,.  ESC";
static_assert(sizeof(kWindowTitle) - 1 == 60, "the title has 60 characters");

inline constexpr int kClientWidth = 384;   // pixels
inline constexpr int kClientHeight = 302;  // pixels

// Picture1 lies at the client area's top-left and is taller than the window, which cuts
// it off: only its top kClientHeight rows are ever seen.
inline constexpr int kPictureBoxWidth = kClientWidth;  // pixels
inline constexpr int kPictureBoxHeight = 768;          // pixels
inline constexpr int kPictureBorderWidth = 2;          // pixels: a sunken edge on each side
inline constexpr int kInnerWidth = kPictureBoxWidth - 2 * kPictureBorderWidth;    // 380 pixels
inline constexpr int kInnerHeight = kPictureBoxHeight - 2 * kPictureBorderWidth;  // 764 pixels

// Picture1's user scale over its inner area, in scale units.
inline constexpr float kScaleWidth = 14.882817268371582f;
inline constexpr float kScaleHeight = 29.84375f;

static_assert(kInnerWidth == kFrameWidth, "a frame fills the inner area's width");
static_assert(kClientHeight - kPictureBorderWidth == kFrameHeight,
              "the visible part of the inner area is exactly one frame");

// Whether client-area pixel (client_x, client_y) is in the client area, over the part of
// Picture1 that shows.
constexpr bool over_picture(int client_x, int client_y) {
  return client_x >= 0 && client_x < kClientWidth && client_y >= 0 && client_y < kClientHeight;
}

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The two colours of a frame's palette.
inline constexpr Rgb kFrameBlack{0, 0, 0};
inline constexpr Rgb kFrameWhite{255, 255, 255};

// A window system's default control colour, shown where no picture covers the inner area.
inline constexpr Rgb kBackground{240, 240, 240};
// The window's own background, the same default colour: it shows only beyond the client
// area, where something outside the program forces the window larger.
inline constexpr Rgb kWindowBackground = kBackground;

// The classic sunken edge: light falls from the top left, so the outer line is dark at
// the top and left and lit at the bottom and right, and the inner line deepens it.
inline constexpr Rgb kOuterShadow{160, 160, 160};
inline constexpr Rgb kOuterLight{255, 255, 255};
inline constexpr Rgb kInnerShadow{64, 64, 64};
inline constexpr Rgb kInnerLight{227, 227, 227};

// Every colour that picture_box_colour gives.
inline constexpr std::array<Rgb, 5> kPictureBoxColours{kBackground, kOuterShadow, kOuterLight,
                                                       kInnerShadow, kInnerLight};

// The colour of the pixel at column x and row y of Picture1 (0 to 383, 0 to 767) when
// it shows no picture: its edge or its background.
constexpr Rgb picture_box_colour(int x, int y) {
  const int right = kPictureBoxWidth - 1;
  const int bottom = kPictureBoxHeight - 1;
  // Each line's lit part runs the full length of the bottom and right sides, so it takes
  // the top-right and bottom-left corners.
  if (x == right || y == bottom) {
    return kOuterLight;
  }
  if (x == 0 || y == 0) {
    return kOuterShadow;
  }
  if (x == right - 1 || y == bottom - 1) {
    return kInnerLight;
  }
  if (x == 1 || y == 1) {
    return kInnerShadow;
  }
  return kBackground;
}

}  // namespace player
