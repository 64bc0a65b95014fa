#include "right_mechanism.h"

#include <algorithm>
#include <cmath>

#include "cam.h"
#include "left_mechanism.h"
#include "lever_parts.h"
#include "motion.h"
#include "path.h"

namespace artwork {
namespace {

// All positions here are in left-half coordinates, 187 pixels left of where they are drawn.
constexpr Point kUpperRollerAtRest = kLeftRoller;
constexpr Point kCrossMark{109, 157.5};
constexpr double kCrossCircleRadius = 5;  // pixels
constexpr double kCrossArm = 9;           // pixels from the centre to each arm's end
constexpr Point kLowerRoller{93.5, 212.5};
constexpr double kLowerPinRadius = 14.5;  // pixels

// Upper edge: from the top of the boss down into a cradle about the upper roller's rest
// centre, whose lowest point is 19 below it, then straight up to a short ledge and the step.
constexpr Point kBossTop{kPivot.x, kPivot.y - kBossRadius};
constexpr double kCradleRadius = 19;   // pixels
constexpr double kCradleStarts = 215;  // degrees about the upper roller's rest centre
constexpr double kLedgeLength = 4;     // pixels of level edge before the step, so it reads as one
// Lower edge: straight from the boss to its lowest point 20 below the lower roller, then
// straight up to the end block.
constexpr Point kLowerEdgeLowest{kLowerRoller.x, kLowerRoller.y + 21};  // before rounding
constexpr double kLowerEdgeRounding = 7;  // pixels either side of the turn

// Control block at lift setting 0: its face on the left, nearly upright, touching the upper
// roller's pin at the pin's rightmost point; three slightly bulging sides.
constexpr Point kFaceTop{124.4, 145};
constexpr Point kFaceBottom{122.6, 189};
constexpr double kBlockWidth = 21;   // pixels
constexpr double kBlockBulge = 1.5;  // pixels that each of the other three sides bows out
constexpr std::array<double, kLiftSettings> kControlBlockTurn{0, 36, 54, 66};  // degrees

// Angle at which a line from `from` touches the circle about `centre` of `radius`, the
// touching point lying clockwise of the line from the centre to `from` when `clockwise`.
double touching_angle(Point centre, double radius, Point from, bool clockwise) {
  const double spread = degrees(std::acos(radius / distance(centre, from)));
  return angle_of(centre, from) + (clockwise ? -spread : spread);
}

Polyline lever_outline() {
  const Point ledge = kStepTop - Point{kLedgeLength, 0};
  const double cradle_ends = touching_angle(kUpperRollerAtRest, kCradleRadius, ledge, true);
  const Point cradle_start = polar(kUpperRollerAtRest, kCradleRadius, kCradleStarts);
  const Point along_cradle = direction(kCradleStarts + 90);
  const double boss_leaves = touching_angle(kPivot, kBossRadius, kLowerEdgeLowest, true);
  Path outline(kBossTop);
  outline.curve_to(kBossTop + Point{30, 0}, cradle_start - 14 * along_cradle, cradle_start)
      .arc_to(kUpperRollerAtRest, cradle_ends, Path::Turn::kCounterClockwise)
      .line_to(ledge)
      .line_to(kStepTop);
  add_end_block(outline);
  // A small rounding where the lower edge turns under the lower roller.
  const Point boss_point = polar(kPivot, kBossRadius, boss_leaves);
  const Point from_block = kLowerEdgeLowest - kLowerEdgeEnd;
  const Point to_boss = boss_point - kLowerEdgeLowest;
  const Point round_in = kLowerEdgeLowest - (kLowerEdgeRounding / length(from_block)) * from_block;
  const Point round_out = kLowerEdgeLowest + (kLowerEdgeRounding / length(to_boss)) * to_boss;
  outline.line_to(round_in)
      .curve_to(kLowerEdgeLowest, kLowerEdgeLowest, round_out)
      .line_to(boss_point)
      .arc_to(kPivot, 90, Path::Turn::kClockwise);
  return outline.closed();
}

Polyline control_block(int lift_setting) {
  const Point down = (1 / distance(kFaceTop, kFaceBottom)) * (kFaceBottom - kFaceTop);
  const Point across{down.y, -down.x};  // away from the face, into the block
  const Point top_right = kFaceTop + kBlockWidth * across;
  const Point bottom_right = kFaceBottom + kBlockWidth * across;
  auto bowed = [&](Path& path, Point from, Point to, Point outwards) {
    const Point bow = kBlockBulge * 4.0 / 3.0 * outwards;
    path.curve_to(from + (1.0 / 3.0) * (to - from) + bow, from + (2.0 / 3.0) * (to - from) + bow,
                  to);
  };
  Path block(kFaceTop);
  bowed(block, kFaceTop, top_right, -1 * down);
  bowed(block, top_right, bottom_right, across);
  bowed(block, bottom_right, kFaceBottom, down);
  return turned(block.closed(), kCrossMark,
                kControlBlockTurn[static_cast<std::size_t>(lift_setting)]);
}

void draw_cross_mark(const Pen& pen) {
  pen.circle(kCrossMark, kCrossCircleRadius);
  pen.line(Path(kCrossMark - Point{kCrossArm, 0}).line_to(kCrossMark + Point{kCrossArm, 0}).open());
  pen.line(Path(kCrossMark - Point{0, kCrossArm}).line_to(kCrossMark + Point{0, kCrossArm}).open());
}

Point path_direction(int lift_setting) {
  const double lean = radians(kUpperRollerPathLean[static_cast<std::size_t>(lift_setting)]);
  return {std::sin(lean), std::cos(lean)};
}

// The least distance from `point` to the cam outline at `step`.
double distance_to_cam(Point point, int step) {
  constexpr int kSamples = 3600;
  const double nose = nose_angle(step);
  double least = distance(point, kCamCentre);
  for (int i = 0; i < kSamples; ++i) {
    const double angle = 360.0 * i / kSamples;
    least = std::min(
        least, distance(point, polar(kCamCentre, lobe_radius(kHigherLobe, nose, angle), angle)));
  }
  return least;
}

// How far the cam pushes the upper roller's centre from the cross mark along its path at
// `step` of `lift_setting`, in pixels: as far as keeps its outer circle touching the cam.
double cam_push(int lift_setting, int step) {
  constexpr double kFarthest = 40;  // pixels, beyond any push of the lobe
  constexpr int kBisections = 40;
  if (distance_to_cam(kUpperRollerAtRest, step) >= kRollerOuterRadius) {
    return 0;
  }
  const Point along = path_direction(lift_setting);
  double low = 0;
  double high = kFarthest;
  for (int i = 0; i < kBisections; ++i) {
    const double middle = (low + high) / 2;
    if (distance_to_cam(kUpperRollerAtRest + middle * along, step) < kRollerOuterRadius) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return high;
}

// How far the upper roller's centre stands from the cross mark along its path, in pixels.
// The cam pushes it; the lower roller, placed by the valve travel, should touch it too.
// Where the cam's push leaves more than kContactSlack between the two rollers (the travel
// and the lobe do not agree exactly), the roller stands where the larger of the two misses
// (to the cam and to the lower roller) is least.
double upper_roller_push(int lift_setting, int step, Point lower_roller) {
  if (step < kFirstMovingStep) {
    return 0;
  }
  constexpr double kContactSlack = 0.75;  // pixels
  const Point along = path_direction(lift_setting);
  auto roller_gap = [&](double push) {
    return distance(kUpperRollerAtRest + push * along, lower_roller) - 2 * kRollerOuterRadius;
  };
  const double pushed = cam_push(lift_setting, step);
  if (std::abs(roller_gap(pushed)) <= kContactSlack) {
    return pushed;
  }
  auto larger_miss = [&](double push) {
    const double cam_gap =
        distance_to_cam(kUpperRollerAtRest + push * along, step) - kRollerOuterRadius;
    return std::max(std::abs(cam_gap), std::abs(roller_gap(push)));
  };
  // A coarse search over the path, then a fine one about the best place found.
  constexpr double kCoarseStep = 0.25;  // pixels
  constexpr double kFineStep = 0.01;    // pixels
  constexpr double kSearchEnd = 30;     // pixels
  double best = 0;
  for (double push = 0; push <= kSearchEnd; push += kCoarseStep) {
    if (larger_miss(push) < larger_miss(best)) {
      best = push;
    }
  }
  const double centre = best;
  for (double push = std::max(0.0, centre - kCoarseStep); push <= centre + kCoarseStep;
       push += kFineStep) {
    if (larger_miss(push) < larger_miss(best)) {
      best = push;
    }
  }
  return best;
}

}  // namespace

void draw_right_mechanism(const Pen& pen, int lift_setting, int step) {
  const double travel = right_valve_travel(lift_setting, step);
  const double turn = -lever_turn_for_travel(kPivot, kValveContact, travel);
  const Point lower_roller = turned(kLowerRoller, kPivot, turn);
  const Point upper_roller =
      kUpperRollerAtRest +
      upper_roller_push(lift_setting, step, lower_roller) * path_direction(lift_setting);

  pen.line(resting_on_cap(turned(lever_outline(), kPivot, turn), travel));
  draw_pivot(pen);
  pen.circle(lower_roller, kLowerPinRadius);
  pen.circle(lower_roller, kRollerOuterRadius);
  pen.dot(lower_roller);
  pen.circle(upper_roller, kRollerPinRadius);
  pen.circle(upper_roller, kRollerOuterRadius);
  draw_cross_mark(pen);
  pen.line(control_block(lift_setting));
  draw_valve(pen, travel);
}

}  // namespace artwork
