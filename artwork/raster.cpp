#include "raster.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace artwork {
namespace {

// A turn of the line sharper than this keeps its corner pixel.
constexpr double kSharpCornerDegrees = 60.0;
// A turn sharper than this makes a tip: the lines meet at an acute angle.
constexpr double kTipDegrees = 100.0;

struct ChainPixel {
  Pixel pixel;
  bool corner = false;
  bool tip = false;
};

int nearest(double value) {
  return static_cast<int>(std::floor(value + 0.5));
}

Pixel nearest_pixel(Point point) {
  return {nearest(point.x), nearest(point.y)};
}

bool touching(Pixel a, Pixel b) {
  return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

// The turn of the line at `at`, in degrees, between the segments from `before` and to `after`.
double turn_degrees(Point before, Point at, Point after) {
  const Point in = at - before;
  const Point out = after - at;
  const double lengths = length(in) * length(out);
  if (lengths == 0) {
    return 0;
  }
  return degrees(std::acos(std::clamp(dot(in, out) / lengths, -1.0, 1.0)));
}

// One pixel for each pixel-centre grid line that the segment from `a` to `b` crosses along
// its longer axis, in order, leaving out a line through `a` itself.
void add_crossings(Point a, Point b, std::vector<ChainPixel>& chain) {
  const Point d = b - a;
  const bool along_x = std::abs(d.x) >= std::abs(d.y);
  const double from = along_x ? a.x : a.y;
  const double to = along_x ? b.x : b.y;
  if (from == to) {
    return;
  }
  const int step = to > from ? 1 : -1;
  int line =
      step > 0 ? static_cast<int>(std::floor(from)) + 1 : static_cast<int>(std::ceil(from)) - 1;
  for (; step > 0 ? line <= to : line >= to; line += step) {
    const double t = (line - from) / (to - from);
    const Point crossing = a + t * d;
    chain.push_back(
        {along_x ? Pixel{line, nearest(crossing.y)} : Pixel{nearest(crossing.x), line}});
  }
}

bool sharing_an_edge(Pixel a, Pixel b) {
  return std::abs(a.x - b.x) + std::abs(a.y - b.y) == 1;
}

// Whether the chain can do without `at` between `before` and `after`: a pixel whose
// neighbours touch each other makes the line two pixels thick there. A sharp corner keeps
// its pixel, except a square one whose neighbours share an edge: there the corner pixel would
// only stick out beside the corner. A tip always keeps its pixel.
bool redundant(const ChainPixel& before, const ChainPixel& at, const ChainPixel& after) {
  if (at.tip) {
    return false;
  }
  return at.corner ? sharing_an_edge(before.pixel, after.pixel)
                   : touching(before.pixel, after.pixel);
}

// Fills a jump between two pixels of the chain with the pixels of the straight step between them.
void bridge(const ChainPixel& from, const ChainPixel& to, std::vector<ChainPixel>& out) {
  const int dx = to.pixel.x - from.pixel.x;
  const int dy = to.pixel.y - from.pixel.y;
  const int steps = std::max(std::abs(dx), std::abs(dy));
  for (int i = 1; i < steps; ++i) {
    out.push_back({{from.pixel.x + nearest(static_cast<double>(dx) * i / steps),
                    from.pixel.y + nearest(static_cast<double>(dy) * i / steps)}});
  }
}

// Removes repeats, bridges jumps and drops each pixel that the chain can do without; for a
// closed chain the same holds across the joint.
std::vector<Pixel> thin(const std::vector<ChainPixel>& raw, bool closed) {
  std::vector<ChainPixel> linked;
  for (const ChainPixel& next : raw) {
    if (!linked.empty() && linked.back().pixel == next.pixel) {
      linked.back().corner = linked.back().corner || next.corner;
      linked.back().tip = linked.back().tip || next.tip;
      continue;
    }
    if (!linked.empty() && !touching(linked.back().pixel, next.pixel)) {
      bridge(linked.back(), next, linked);
    }
    linked.push_back(next);
  }
  if (closed) {
    while (linked.size() > 1 && linked.back().pixel == linked.front().pixel) {
      linked.front().corner = linked.front().corner || linked.back().corner;
      linked.front().tip = linked.front().tip || linked.back().tip;
      linked.pop_back();
    }
    if (linked.size() > 1 && !touching(linked.back().pixel, linked.front().pixel)) {
      const ChainPixel last = linked.back();
      bridge(last, linked.front(), linked);
    }
  }

  std::vector<ChainPixel> kept;
  for (const ChainPixel& next : linked) {
    while (kept.size() >= 2 && redundant(kept[kept.size() - 2], kept.back(), next)) {
      kept.pop_back();
    }
    if (!kept.empty() && kept.back().pixel == next.pixel) {
      continue;
    }
    kept.push_back(next);
  }
  if (closed) {
    bool dropped = true;
    while (dropped && kept.size() > 3) {
      dropped = false;
      const std::size_t n = kept.size();
      if (redundant(kept[n - 2], kept.back(), kept.front())) {
        kept.pop_back();
        dropped = true;
      } else if (redundant(kept.back(), kept.front(), kept[1])) {
        kept.erase(kept.begin());
        dropped = true;
      }
    }
  }
  std::vector<Pixel> pixels;
  pixels.reserve(kept.size());
  for (const ChainPixel& chain_pixel : kept) {
    pixels.push_back(chain_pixel.pixel);
  }
  return pixels;
}

}  // namespace

std::vector<Pixel> digitise(const Polyline& line) {
  const std::vector<Point>& points = line.points;
  assert(!points.empty() && "a line needs at least one point");
  assert((!line.closed ||
          (points.front().x == points.back().x && points.front().y == points.back().y)) &&
         "a closed line ends on its first point");
  // An open line keeps the pixels of both its ends; a closed one is all grid crossings.
  std::vector<ChainPixel> raw;
  if (!line.closed) {
    raw.push_back({nearest_pixel(points.front()), true, true});
  }
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    add_crossings(points[i], points[i + 1], raw);
    const Point& vertex = points[i + 1];
    const bool last = i + 2 == points.size();
    if (last && !line.closed) {
      raw.push_back({nearest_pixel(vertex), true, true});
      continue;
    }
    if (last && points.size() <= 2) {
      continue;
    }
    const double turn = turn_degrees(points[i], vertex, last ? points[1] : points[i + 2]);
    if (turn > kSharpCornerDegrees) {
      raw.push_back({nearest_pixel(vertex), true, turn > kTipDegrees});
    }
  }
  return thin(raw, line.closed);
}

std::vector<Pixel> midpoint_circle(Pixel centre, int radius) {
  assert(radius > 0 && "a circle needs a positive radius");
  // The eighth from 0 to 45 degrees (going down the screen), then mirrored around.
  std::vector<Pixel> eighth;
  int x = radius;
  int y = 0;
  int error = 1 - radius;
  while (x >= y) {
    eighth.push_back({x, y});
    ++y;
    if (error < 0) {
      error += 2 * y + 1;
    } else {
      --x;
      error += 2 * (y - x) + 1;
    }
  }
  std::vector<Pixel> quarter = eighth;
  for (auto it = eighth.rbegin(); it != eighth.rend(); ++it) {
    quarter.push_back({it->y, it->x});
  }
  std::vector<ChainPixel> ring;
  for (int turn = 0; turn < 4; ++turn) {
    for (Pixel p : quarter) {
      for (int i = 0; i < turn; ++i) {
        p = {-p.y, p.x};
      }
      ring.push_back({{centre.x + p.x, centre.y + p.y}});
    }
  }
  return thin(ring, true);
}

void plot(Canvas& canvas, const std::vector<Pixel>& pixels, int shift_x) {
  for (const Pixel& pixel : pixels) {
    canvas.set_black({pixel.x + shift_x, pixel.y});
  }
}

}  // namespace artwork
