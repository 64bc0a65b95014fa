// Client-area pixels to Picture1's scale units.
#include "pointer_scale.h"

#include <gtest/gtest.h>

namespace player {
namespace {

TEST(PointerScaleTest, MapsPixelsOfTheInnerAreaAndItsBorder) {
  // One pixel's step in each direction; 29.84375 / 764 is exactly 0.0390625, so the values down
  // are exact in float.
  const float unit_across = static_cast<float>(14.882817268371582 / 380);
  const float unit_down = static_cast<float>(29.84375 / 764);
  const struct {
    const char* pixel;
    int client_x;
    int client_y;
    float x;
    float y;
  } cases[] = {
      {"inner top-left", 2, 2, 0.0f, 0.0f},
      {"one right, one down", 3, 3, unit_across, unit_down},
      {"last column, last visible row", 381, 301, 14.84365f, 11.6796875f},
      {"client top-left, on the outer edge", 0, 0, -2 * unit_across, -2 * unit_down},
      {"inner edge", 1, 1, -unit_across, -unit_down},
      {"right edge, beyond the inner area", 383, 2, 14.882817268371582f + unit_across, 0.0f},
  };
  for (const auto& c : cases) {
    // Client (2,2) maps to 0, so pixels left of or above it give negative steps; (381,301) is 379
    // and 299 steps: 379 × 14.882817 / 380 ≈ 14.84365 and 299 × 0.0390625 = 11.6796875.
    const ScalePosition position = pointer_scale(c.client_x, c.client_y);
    EXPECT_FLOAT_EQ(position.x, c.x) << c.pixel;
    EXPECT_FLOAT_EQ(position.y, c.y) << c.pixel;
  }
}

TEST(PointerScaleTest, TheVisiblePartStaysBelowTheLimitsAcrossAndDown) {
  const ScalePosition last =
      pointer_scale(kClientWidth - kPictureBorderWidth - 1, kClientHeight - 1);
  // The last visible pixel must stay below 14.85 across and 11.69 down.
  EXPECT_LT(last.x, 14.85f);
  EXPECT_LT(last.y, 11.69f);
  EXPECT_EQ(last.y, 11.6796875f);  // exact: 29.84375 x 299 / 764
}

}  // namespace
}  // namespace player
