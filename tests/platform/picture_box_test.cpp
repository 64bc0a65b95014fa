// Picture1's sunken edge and background.
#include <gtest/gtest.h>

#include "window_layout.h"

namespace player {
namespace {

// The outer line is shadow only along the top and left, since the top-right and bottom-left
// corners already take the light; the inner top line turns light at its right end, one pixel in.
TEST(PictureBoxTest, TheSunkenEdgeIsDarkAtTheTopLeftAndLitAtTheBottomRight) {
  const int right = kPictureBoxWidth - 1;
  const int bottom = kPictureBoxHeight - 1;
  const struct {
    const char* pixel;
    int x;
    int y;
    Rgb colour;
  } cases[] = {
      {"top-left corner", 0, 0, kOuterShadow},
      {"outer top line", 100, 0, kOuterShadow},
      {"outer left line", 0, 100, kOuterShadow},
      {"top-right corner", right, 0, kOuterLight},
      {"outer right line", right, 100, kOuterLight},
      {"bottom-left corner", 0, bottom, kOuterLight},
      {"inner top line", 100, 1, kInnerShadow},
      {"inner left line", 1, 100, kInnerShadow},
      {"inner top line's right end", right - 1, 1, kInnerLight},
      {"inner right line", right - 1, 100, kInnerLight},
      {"inner bottom line", 100, bottom - 1, kInnerLight},
      {"inner area's first pixel", kPictureBorderWidth, kPictureBorderWidth, kBackground},
      {"inner area's last visible pixel", right - 2, kClientHeight - 1, kBackground},
  };
  // The background starts at kPictureBorderWidth in both directions.
  for (const auto& c : cases) {
    EXPECT_EQ(picture_box_colour(c.x, c.y), c.colour) << c.pixel;
  }
}

}  // namespace
}  // namespace player
