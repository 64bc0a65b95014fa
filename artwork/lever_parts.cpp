#include "lever_parts.h"

#include <cmath>

#include "motion.h"

namespace artwork {
namespace {

// End block: its top falls 3 pixels to the right, its right side leans in 4 towards the bottom.
constexpr Point kBlockTopLeft{153, 144};
constexpr Point kBlockTopRight{175, 147};
constexpr Point kBlockBottomRight{171, 192};
constexpr Point kBlockBottomLeft{149, 192};

// Valve cap: level, with a shallow V underneath whose point lies on the valve's axis.
constexpr double kCapTop = 193;         // row
constexpr double kCapSideBottom = 198;  // row where the sides meet the V
constexpr double kCapPoint = 200;       // row of the V's point
constexpr double kCapLeft = 151;        // column
constexpr double kCapRight = 169;       // column
constexpr Point kAxisAtCap{160, kCapPoint};

constexpr double kStemHalfWidth = 7.5;  // pixels from the axis to each stem line
constexpr double kStemLowerEnd = 243;   // row of the axis's lower end at rest
constexpr double kBreakWave = 2.5;      // pixels that the break line swings either way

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
      .line_to(kBlockBottomLeft)
      .line_to(kLowerEdgeEnd);
}

void draw_pivot(const Pen& pen) {
  pen.circle(kPivot, kPivotRadius);
  pen.dot(kPivot);
}

void draw_valve(const Pen& pen, double travel) {
  const Point down = valve_axis_down();
  const Point normal{down.y, -down.x};  // to the right of the axis, across the stem
  const Point move = travel * down;
  auto at = [&](Point p) { return p + move; };

  Path cap(at({kCapLeft, kCapTop}));
  cap.line_to(at({kCapRight, kCapTop}))
      .line_to(at({kCapRight, kCapSideBottom}))
      .line_to(at(kAxisAtCap))
      .line_to(at({kCapLeft, kCapSideBottom}));
  pen.line(cap.closed());

  const double rest_length = (kStemLowerEnd - kCapPoint) / down.y;
  const Point axis_end = kAxisAtCap + rest_length * down;
  for (double offset : {-kStemHalfWidth, kStemHalfWidth}) {
    const Point top = stem_top(normal, offset);
    const Point end = axis_end + offset * normal;
    pen.line(Path(at(top)).line_to(at(end)).open());
  }

  // The break line: one hump and one dip across the stem's cut end.
  const Point left = axis_end - kStemHalfWidth * normal;
  const Point right = axis_end + kStemHalfWidth * normal;
  const Point third = (1.0 / 3.0) * (right - left);
  Path cut(at(left));
  cut.curve_to(at(left + third - 2 * kBreakWave * down),
               at(left + 2 * third + 2 * kBreakWave * down), at(right));
  pen.line(cut.open());
}

}  // namespace artwork
