// Points and turns in the frame's pixel plane: x to the right, y downwards, a pixel's
// centre at whole coordinates, angles in degrees counter-clockwise as seen on the screen.
#pragma once

#include <cmath>
#include <numbers>

namespace artwork {

struct Point {
  double x = 0;  // pixels
  double y = 0;  // pixels
};

inline Point operator+(Point a, Point b) {
  return {a.x + b.x, a.y + b.y};
}
inline Point operator-(Point a, Point b) {
  return {a.x - b.x, a.y - b.y};
}
inline Point operator*(double s, Point a) {
  return {s * a.x, s * a.y};
}

inline double radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}
inline double degrees(double radians) {
  return radians * 180.0 / std::numbers::pi;
}

inline double length(Point a) {
  return std::hypot(a.x, a.y);
}
inline double distance(Point a, Point b) {
  return length(a - b);
}
inline double dot(Point a, Point b) {
  return a.x * b.x + a.y * b.y;
}

// The unit vector pointing at `angle` degrees (90 is straight up, so y is negative).
inline Point direction(double angle) {
  return {std::cos(radians(angle)), -std::sin(radians(angle))};
}

// The point at `radius` from `centre` in the direction `angle`.
inline Point polar(Point centre, double radius, double angle) {
  return centre + radius * direction(angle);
}

// The direction from `from` to `to`, in degrees from 0 to 360.
inline double angle_of(Point from, Point to) {
  const double angle = degrees(std::atan2(-(to.y - from.y), to.x - from.x));
  return angle < 0 ? angle + 360.0 : angle;
}

// `point` turned about `centre` by `angle` degrees counter-clockwise.
inline Point turned(Point point, Point centre, double angle) {
  const double c = std::cos(radians(angle));
  const double s = std::sin(radians(angle));
  const Point d = point - centre;
  return centre + Point{d.x * c + d.y * s, -d.x * s + d.y * c};
}

}  // namespace artwork
