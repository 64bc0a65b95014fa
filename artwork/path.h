// Builds the dense polylines that the digitiser takes: straight lines, circular arcs and
// cubic curves, joined end to end.
#pragma once

#include <functional>

#include "plane.h"
#include "raster.h"

namespace artwork {

class Path {
 public:
  explicit Path(Point start);

  Path& line_to(Point end);
  // A cubic Bezier curve from the current point through the pull of `pull1` and `pull2`.
  Path& curve_to(Point pull1, Point pull2, Point end);
  enum class Turn { kCounterClockwise, kClockwise };
  // An arc about `centre` from the current point round to the direction `to_angle` degrees,
  // turning the given way by less than a full turn.
  Path& arc_to(Point centre, double to_angle, Turn turn);

  Point current() const { return points_.back(); }

  Polyline open() const;
  // Closes on the exact first point.
  Polyline closed() const;

 private:
  std::vector<Point> points_;
};

// A closed curve given in polar form about `centre`: the radius at each angle in degrees.
Polyline polar_loop(Point centre, const std::function<double(double)>& radius_at);

// A circle about any centre, as a dense closed polyline.
Polyline circle(Point centre, double radius);

// `line` turned about `centre` by `angle` degrees counter-clockwise.
Polyline turned(const Polyline& line, Point centre, double angle);

}  // namespace artwork
