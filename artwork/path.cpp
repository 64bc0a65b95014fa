/*
 * Path gathers points as segments are appended, each segment starting from current(), the last
 * point stored. Curves and arcs are cut into pieces of at most about 0.2 pixels, and open() or
 * closed() hands the points over as a Polyline. polar_loop and circle sample closed curves with
 * the same piece length, and turned rotates every point of a polyline.
 */
#include "path.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace artwork {
namespace {

// Curves are cut into pieces no longer than this, so the digitiser follows them closely.
constexpr double kFlatteningStep = 0.2;  // pixels

// A zero length still gives 1 piece. A length of 1.0 gives 5 pieces, and 1.01 gives ceil(5.05) =
// 6.
int pieces_for(double length) {
  return std::max(1, static_cast<int>(std::ceil(length / kFlatteningStep)));
}

}  // namespace

Path::Path(Point start) : points_{start} {}

Path& Path::line_to(Point end) {
  points_.push_back(end);
  return *this;
}

Path& Path::curve_to(Point pull1, Point pull2, Point end) {
  const Point start = current();
  // A cubic Bezier is never longer than its control polygon, so pieces sized from this sum stay
  // within the step.
  const double estimate = distance(start, pull1) + distance(pull1, pull2) + distance(pull2, end);
  const int pieces = pieces_for(estimate);
  for (int i = 1; i <= pieces; ++i) {
    const double t = static_cast<double>(i) / pieces;
    const double u = 1 - t;
    points_.push_back(u * u * u * start + 3 * u * u * t * pull1 + 3 * u * t * t * pull2 +
                      t * t * t * end);
  }
  // Pinning the last point exactly to end keeps rounding in t from leaving a gap before the next
  // segment.
  points_.back() = end;
  return *this;
}

Path& Path::arc_to(Point centre, double to_angle, Turn turn) {
  const double radius = distance(centre, current());
  const double from_angle = angle_of(centre, current());
  // fmod keeps the sign of its first argument, so the sweep starts within ±360 and is then pushed
  // to the turn's side. For example, from 350 to 10 degrees counter-clockwise gives -340 + 360 =
  // 20.
  double sweep = std::fmod(to_angle - from_angle, 360.0);
  if (turn == Turn::kCounterClockwise && sweep <= 0) {
    sweep += 360;
  }
  if (turn == Turn::kClockwise && sweep >= 0) {
    sweep -= 360;
  }
  // The arc's length is the radius times the sweep in radians.
  const int pieces = pieces_for(radius * radians(std::abs(sweep)));
  for (int i = 1; i <= pieces; ++i) {
    points_.push_back(polar(centre, radius, from_angle + sweep * i / pieces));
  }
  return *this;
}

Polyline Path::open() const {
  return {points_, false};
}

Polyline Path::closed() const {
  std::vector<Point> points = points_;
  // digitise requires a closed line to end on its exact first point.
  points.push_back(points.front());
  return {points, true};
}

Polyline polar_loop(Point centre, const std::function<double(double)>& radius_at) {
  double longest = 0;
  // The radius is sampled every 10 degrees only to size the pieces, from the circle through the
  // longest sampled radius.
  for (int angle = 0; angle < 360; angle += 10) {
    longest = std::max(longest, radius_at(angle));
  }
  const int pieces = pieces_for(2 * std::numbers::pi * longest);
  std::vector<Point> points;
  for (int i = 0; i < pieces; ++i) {
    const double angle = 360.0 * i / pieces;
    points.push_back(polar(centre, radius_at(angle), angle));
  }
  // Repeating the first point closes the loop exactly, as digitise requires.
  points.push_back(points.front());
  return {points, true};
}

Polyline circle(Point centre, double radius) {
  assert(radius > 0 && "a circle needs a positive radius");
  return polar_loop(centre, [radius](double) { return radius; });
}

Polyline turned(const Polyline& line, Point centre, double angle) {
  Polyline result = line;
  for (Point& point : result.points) {
    point = turned(point, centre, angle);
  }
  return result;
}

}  // namespace artwork
