/*
 * Every call ends in plot with this pen's shift_x, so a drawing lands whole columns over. Lines go
 * through digitise, exact circles through midpoint_circle, and dots and ready pixels go straight
 * in.
 */
#include "pen.h"

#include <cmath>

#include "path.h"

namespace artwork {
namespace {

bool whole(double value) {
  return value == std::floor(value);
}

}  // namespace

void Pen::line(const Polyline& line) const {
  plot(canvas_, digitise(line), shift_x_);
}

void Pen::circle(Point centre, double radius) const {
  // kPivot (44.5, 178.5) is not whole, so the pivot circle takes the digitiser.
  if (whole(centre.x) && whole(centre.y) && whole(radius)) {
    plot(canvas_,
         midpoint_circle({static_cast<int>(centre.x), static_cast<int>(centre.y)},
                         static_cast<int>(radius)),
         shift_x_);
    return;
  }
  line(artwork::circle(centre, radius));
}

void Pen::dot(Point centre) const {
  // Halves round up: 44.5 becomes 45.
  plot(canvas_,
       {{static_cast<int>(std::floor(centre.x + 0.5)),
         static_cast<int>(std::floor(centre.y + 0.5))}},
       shift_x_);
}

void Pen::pixels(const std::vector<Pixel>& pixels) const {
  plot(canvas_, pixels, shift_x_);
}

}  // namespace artwork
