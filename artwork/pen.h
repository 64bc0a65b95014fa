// Draws lines, circles and centre dots onto a canvas, shifted a whole number of pixels to
// the right so the right half's twins of left-half elements get exactly the same pixels.
#pragma once

#include "canvas.h"
#include "plane.h"
#include "raster.h"

namespace artwork {

class Pen {
 public:
  Pen(Canvas& canvas, int shift_x) : canvas_(canvas), shift_x_(shift_x) {}

  void line(const Polyline& line) const;
  // A circle about a pixel's centre with a whole radius comes from the midpoint method,
  // any other from the digitiser.
  void circle(Point centre, double radius) const;
  void dot(Point centre) const;
  // Pixels already set, as lettering is.
  void pixels(const std::vector<Pixel>& pixels) const;

 private:
  Canvas& canvas_;
  int shift_x_;  // pixels
};

}  // namespace artwork
