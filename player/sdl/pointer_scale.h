// The pointer position in Picture1's scale units, from its pixel in the client area.
#pragma once

#include "window_layout.h"

namespace player {

struct ScalePosition {
  float x;  // scale units across, 0 at the inner area's left column
  float y;  // scale units down, 0 at the inner area's top row
};

// The position of the pointer on client-area pixel (client_x, client_y). Pixels on the
// border or beyond the inner area give negative or large values: nothing is clamped.
constexpr ScalePosition pointer_scale(int client_x, int client_y) {
  const int column = client_x - kPictureBorderWidth;
  const int row = client_y - kPictureBorderWidth;
  // Formed in double and rounded once, so each value is the nearest single-precision one.
  return {static_cast<float>(static_cast<double>(kScaleWidth) * column / kInnerWidth),
          static_cast<float>(static_cast<double>(kScaleHeight) * row / kInnerHeight)};
}

}  // namespace player
