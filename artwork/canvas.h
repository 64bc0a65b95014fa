// A frame's picture while it is drawn: 380 x 300 pixels, white until a line sets one black.
#pragma once

#include <vector>

namespace artwork {

struct Pixel {
  int x = 0;
  int y = 0;
  bool operator==(const Pixel&) const = default;
};

class Canvas {
 public:
  Canvas();

  // `pixel` must lie inside the frame (checked with an assertion).
  void set_black(Pixel pixel);
  bool is_black(Pixel pixel) const;

 private:
  std::vector<bool> black_;  // row by row from the top
};

}  // namespace artwork
