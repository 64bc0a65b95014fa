// Turns lines into one-pixel-wide chains of pixels: no gaps, no doubled corner pixels,
// every pixel within half a pixel of the true line.
#pragma once

#include <vector>

#include "canvas.h"
#include "plane.h"

namespace artwork {

// A line given as a dense polyline (points at most about a quarter pixel apart, except
// along straight stretches). A closed line ends on exactly its first point.
struct Polyline {
  std::vector<Point> points;
  bool closed = false;
};

// The pixels of `line` in order along it: one per pixel-centre grid line crossed along the
// segment's longer axis, jumps bridged, and a pixel dropped where its two neighbours already
// touch, except at a sharp corner of the line.
std::vector<Pixel> digitise(const Polyline& line);

// The pixels of a circle about a pixel's centre, by the midpoint method, in order around it.
std::vector<Pixel> midpoint_circle(Pixel centre, int radius);

// Sets `pixels`, shifted `shift_x` pixels to the right, black on `canvas`.
void plot(Canvas& canvas, const std::vector<Pixel>& pixels, int shift_x = 0);

}  // namespace artwork
