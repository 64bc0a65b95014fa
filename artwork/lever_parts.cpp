#include "lever_parts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "motion.h"

namespace artwork {
namespace {

// End block: its top falls 3 pixels to the right, its right side leans in 4 towards the bottom.
constexpr Point kBlockTopLeft{153, 144};
constexpr Point kBlockTopRight{175, 147};
constexpr Point kBlockBottomLeft{149, 192};
// The bottom is level from its left corner to where it rests on the valve, then rises to the
// right side, so that the lever turned as far as 17 degrees keeps the block off the cap.
constexpr double kBlockHeelRise = 3.5;              // pixels
constexpr double kBlockRightSideLean = 4.0 / 45.0;  // pixels inwards per pixel down
constexpr Point kBlockBottomRight{
    kBlockTopRight.x - kBlockRightSideLean * (kValveContact.y - kBlockHeelRise - kBlockTopRight.y),
    kValveContact.y - kBlockHeelRise};

// Valve cap: level, with a shallow V underneath whose point lies on the valve's axis. Its top
// shares its row with the end block's bottom resting on it.
constexpr double kCapTop = kValveContact.y;  // row
constexpr double kCapSideBottom = 198;       // row where the sides meet the V
constexpr double kCapPoint = 200;            // row of the V's point
constexpr double kCapLeft = 151;             // column
constexpr double kCapRight = 169;            // column
constexpr Point kAxisAtCap{160, kCapPoint};

// The end block's bottom where it would fall on the cap's top row or the row next to it is
// drawn on the cap's top.
constexpr double kRestingRows = 1.5;
constexpr double kRestingPiece = 0.25;  // pixels: the bottom is followed in pieces this long

constexpr double kStemHalfWidth = 7.5;  // pixels from the axis to each stem line
constexpr double kStemLowerEnd = 243;   // row of the axis's lower end at rest
constexpr double kBreakWave = 2;        // pixels that the break line swings either way
constexpr int kBreakPieces = 60;        // straight pieces along the break line
constexpr double kWavePeak = 0.7698;    // the largest value of sin(2 pi s) sin(pi s), s in 0..1

// Where a stem line at `offset` from the axis meets the cap's V.
Point stem_top(Point axis_normal, double offset) {
  const Point down = valve_axis_down();
  const Point start = kAxisAtCap + offset * axis_normal;
  const Point v_end =
      offset < 0 ? Point{kCapLeft, kCapSideBottom} : Point{kCapRight, kCapSideBottom};
  // Solve start + a * down = kAxisAtCap + b * (v_end - kAxisAtCap).
  const Point edge = v_end - kAxisAtCap;
  const double determinant = down.x * (-edge.y) - down.y * (-edge.x);
  const Point rhs = kAxisAtCap - start;
  const double a = (rhs.x * (-edge.y) - rhs.y * (-edge.x)) / determinant;
  return start + a * down;
}

}  // namespace

void add_end_block(Path& outline) {
  outline.line_to(kBlockTopLeft)
      .line_to(kBlockTopRight)
      .line_to(kBlockBottomRight)
      .line_to(kValveContact)
      .line_to(kBlockBottomLeft)
      .line_to(kLowerEdgeEnd);
}

void draw_pivot(const Pen& pen) {
  pen.circle(kPivot, kPivotRadius);
  pen.dot(kPivot);
}

Edge valve_cap_top(double travel) {
  const Point move = travel * valve_axis_down();
  return {Point{kCapLeft, kCapTop} + move, Point{kCapRight, kCapTop} + move};
}

Polyline resting_on_cap(const Polyline& outline, double travel) {
  const Edge top = valve_cap_top(travel);
  const double top_row = std::floor(top.from.y + 0.5);
  // Within this many rows of the cap's top row, and over the cap.
  auto near_cap = [&](Point p, double rows) {
    return p.x >= top.from.x && p.x <= top.to.x && std::abs(p.y - top_row) < rows;
  };
  auto settled = [&](Point p) {
    if (near_cap(p, kRestingRows)) {
      p.y = top.from.y;
    }
    return p;
  };
  Polyline result{{settled(outline.points.front())}, outline.closed};
  for (std::size_t i = 0; i + 1 < outline.points.size(); ++i) {
    const Point a = outline.points[i];
    const Point b = outline.points[i + 1];
    // Only pieces near the cap are cut finer, so the rest of the outline stays as it was.
    const int pieces =
        near_cap(a, kRestingRows + 1) || near_cap(b, kRestingRows + 1)
            ? std::max(1, static_cast<int>(std::ceil(distance(a, b) / kRestingPiece)))
            : 1;
    for (int k = 1; k < pieces; ++k) {
      result.points.push_back(settled(a + (static_cast<double>(k) / pieces) * (b - a)));
    }
    result.points.push_back(settled(b));
  }
  return result;
}

void draw_valve(const Pen& pen, double travel) {
  const Point down = valve_axis_down();
  const Point normal{down.y, -down.x};  // to the right of the axis, across the stem
  const Point move = travel * down;
  auto at = [&](Point p) { return p + move; };

  const Edge top = valve_cap_top(travel);
  Path cap(top.from);
  cap.line_to(top.to)
      .line_to(at({kCapRight, kCapSideBottom}))
      .line_to(at(kAxisAtCap))
      .line_to(at({kCapLeft, kCapSideBottom}));
  pen.line(cap.closed());

  // The stem's two lines and the break line across its cut end, drawn as one line: the break
  // line leaves each stem line square and swings up in one hump and down in one dip.
  const double rest_length = (kStemLowerEnd - kCapPoint) / down.y;
  const Point axis_end = kAxisAtCap + rest_length * down;
  const Point left_end = axis_end - kStemHalfWidth * normal;
  const Point right_end = axis_end + kStemHalfWidth * normal;
  Path stem(at(stem_top(normal, -kStemHalfWidth)));
  stem.line_to(at(left_end));
  for (int i = 1; i < kBreakPieces; ++i) {
    const double s = static_cast<double>(i) / kBreakPieces;
    const double swing = kBreakWave * std::sin(2 * std::numbers::pi * s) *
                         std::sin(std::numbers::pi * s) / kWavePeak;
    stem.line_to(at(left_end + s * (right_end - left_end) - swing * down));
  }
  stem.line_to(at(right_end)).line_to(at(stem_top(normal, kStemHalfWidth)));
  pen.line(stem.open());
}

}  // namespace artwork
