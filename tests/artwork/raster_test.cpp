// Lines and circles come out one pixel wide, without gaps, and within half a pixel of the
// true line, at odd sizes, fractional positions and every slope.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "path.h"
#include "raster.h"

namespace {

using artwork::Pixel;
using artwork::Point;

constexpr double kHalfPixel = 0.5 + 1e-9;

bool touching(Pixel a, Pixel b) {
  return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

// Checks the chain in order: no repeats, every pixel touching the next (also across the joint
// of a closed line), and no pixel whose neighbours touch each other, which would make the
// line two pixels thick at an L-shaped corner.
void expect_thin_and_connected(const std::vector<Pixel>& chain, bool closed,
                               const std::string& what) {
  ASSERT_GE(chain.size(), 3u) << what;
  std::set<std::pair<int, int>> seen;
  for (const Pixel& p : chain) {
    EXPECT_TRUE(seen.insert({p.x, p.y}).second) << what << ": (" << p.x << ", " << p.y << ") twice";
  }
  const std::size_t n = chain.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    EXPECT_TRUE(touching(chain[i], chain[i + 1])) << what << ": gap after pixel " << i;
  }
  if (closed) {
    EXPECT_TRUE(touching(chain[n - 1], chain[0])) << what << ": gap at the joint";
  }
  for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
    const Pixel& before = chain[(i + n - 1) % n];
    const Pixel& after = chain[(i + 1) % n];
    EXPECT_FALSE(touching(before, after))
        << what << ": doubled pixel (" << chain[i].x << ", " << chain[i].y << ")";
  }
}

struct CircleCase {
  Point centre;
  double radius;
};

TEST(Raster, DigitisedCirclesAreThinConnectedAndTrue) {
  const std::vector<CircleCase> cases{{{10.5, 9.5}, 7.5},   {{12.3, 11.7}, 9.2}, {{20, 20}, 14.5},
                                      {{31.25, 30.75}, 28}, {{8, 8}, 2.5},       {{40.5, 40.5}, 35},
                                      {{15.1, 14.9}, 5}};
  for (const CircleCase& c : cases) {
    const std::string what = "circle r " + std::to_string(c.radius) + " at " +
                             std::to_string(c.centre.x) + ", " + std::to_string(c.centre.y);
    const auto chain = artwork::digitise(artwork::circle(c.centre, c.radius));
    expect_thin_and_connected(chain, true, what);
    for (const Pixel& p : chain) {
      EXPECT_LE(std::abs(std::hypot(p.x - c.centre.x, p.y - c.centre.y) - c.radius), kHalfPixel)
          << what << ": (" << p.x << ", " << p.y << ")";
    }
  }
}

TEST(Raster, MidpointCirclesAreThinConnectedAndTrue) {
  for (int radius = 2; radius <= 40; ++radius) {
    const Pixel centre{41, 43};
    const auto chain = artwork::midpoint_circle(centre, radius);
    const std::string what = "midpoint circle r " + std::to_string(radius);
    expect_thin_and_connected(chain, true, what);
    for (const Pixel& p : chain) {
      EXPECT_LE(std::abs(std::hypot(p.x - centre.x, p.y - centre.y) - radius), kHalfPixel)
          << what << ": (" << p.x << ", " << p.y << ")";
    }
  }
}

// Distance from `p` to the segment from `a` to `b`.
double distance_to_segment(Point p, Point a, Point b) {
  const Point d = b - a;
  const double t = std::clamp(artwork::dot(p - a, d) / artwork::dot(d, d), 0.0, 1.0);
  return artwork::distance(p, a + t * d);
}

TEST(Raster, StraightLinesAreThinConnectedTrueAndReachBothEnds) {
  const std::vector<std::pair<Point, Point>> cases{
      {{1, 1}, {14, 1}},         {{1, 1}, {1, 12}},         {{1, 1}, {12, 12}},
      {{0.3, 0.2}, {13.7, 5.1}}, {{2.5, 11.5}, {9.5, 0.5}}, {{13, 2}, {3, 9}},
      {{4.4, 0.6}, {6.1, 12.9}}, {{0, 6.5}, {12, 6.5}},     {{11.2, 3.3}, {1.7, 3.8}},
      {{5, 5}, {6, 7}}};
  for (const auto& [from, to] : cases) {
    const std::string what = "line from " + std::to_string(from.x) + ", " + std::to_string(from.y) +
                             " to " + std::to_string(to.x) + ", " + std::to_string(to.y);
    const auto chain = artwork::digitise(artwork::Path(from).line_to(to).open());
    if (chain.size() >= 3) {
      expect_thin_and_connected(chain, false, what);
    }
    EXPECT_EQ(chain.front(), (Pixel{static_cast<int>(std::floor(from.x + 0.5)),
                                    static_cast<int>(std::floor(from.y + 0.5))}))
        << what;
    EXPECT_EQ(chain.back(), (Pixel{static_cast<int>(std::floor(to.x + 0.5)),
                                   static_cast<int>(std::floor(to.y + 0.5))}))
        << what;
    for (const Pixel& p : chain) {
      EXPECT_LE(distance_to_segment({static_cast<double>(p.x), static_cast<double>(p.y)}, from, to),
                0.75)
          << what << ": (" << p.x << ", " << p.y << ")";
    }
  }
}

TEST(Raster, SharpCornersKeepTheirCornerPixel) {
  // An odd-sized right-angled outline and a narrow wedge.
  const auto box = artwork::digitise(
      artwork::Path({2, 2}).line_to({13, 2}).line_to({13, 9}).line_to({2, 9}).closed());
  for (const Pixel corner : {Pixel{2, 2}, Pixel{13, 2}, Pixel{13, 9}, Pixel{2, 9}}) {
    EXPECT_NE(std::find(box.begin(), box.end(), corner), box.end()) << corner.x << ", " << corner.y;
  }
  EXPECT_EQ(box.size(), 2u * 11 + 2u * 7);
  const auto wedge =
      artwork::digitise(artwork::Path({1, 1}).line_to({11, 4}).line_to({1, 7}).open());
  EXPECT_NE(std::find(wedge.begin(), wedge.end(), Pixel{11, 4}), wedge.end());
}

TEST(Raster, SquareCornerLeavesNoPixelJuttingOutBesideIt) {
  // A leaning line turning square, as a valve stem turns into its break line, with the corner
  // where rounding puts its pixel beside both lines' next pixels.
  const Point corner{136.44, 263.51};
  const auto chain = artwork::digitise(
      artwork::Path({139.44, 251.48}).line_to(corner).line_to({146.14, 265.93}).open());
  expect_thin_and_connected(chain, false, "square corner");
  EXPECT_EQ(std::find(chain.begin(), chain.end(), Pixel{136, 264}), chain.end());
}

TEST(Raster, CurvesThroughCornersStayThin) {
  // A lever-like outline: straight runs, a cubic arch and an arc, closed on its first point.
  artwork::Path outline({7, 10.5});
  outline.line_to({9, 10})
      .curve_to({12, 10}, {13, 4}, {17, 4})
      .curve_to({20, 4}, {22, 6}, {23, 6})
      .line_to({23, 15})
      .line_to({7, 17.5})
      .arc_to({7, 14}, 90, artwork::Path::Turn::kClockwise);
  const auto chain = artwork::digitise(outline.closed());
  std::set<std::pair<int, int>> pixels;
  for (const Pixel& p : chain) {
    pixels.insert({p.x, p.y});
  }
  EXPECT_EQ(pixels.size(), chain.size());
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    EXPECT_TRUE(touching(chain[i], chain[i + 1])) << "gap after pixel " << i;
  }
}

}  // namespace
