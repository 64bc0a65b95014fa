#include "left_mechanism.h"

#include "lever_parts.h"
#include "motion.h"
#include "path.h"

namespace artwork {
namespace {

// The upper edge: level from the top of the boss, then an arch over the roller pin.
constexpr Point kBossTop{kPivot.x, kPivot.y - kBossRadius};
constexpr Point kLevelEnd{80, 144};
constexpr Point kArchTop{kLeftRoller.x, kLeftRoller.y - 21};
// The lower edge leaves the boss here, on its underside, and rises to the end block.
constexpr double kLowerEdgeLeavesBoss = 290;  // degrees about the pivot

Polyline lever_outline() {
  const Point boss_underside = polar(kPivot, kBossRadius, kLowerEdgeLeavesBoss);
  // Heading clockwise round the boss there.
  const Point along_boss = direction(kLowerEdgeLeavesBoss - 90);
  Path outline(kBossTop);
  outline.line_to(kLevelEnd)
      .curve_to({92, 144}, {96, kArchTop.y}, kArchTop)
      .curve_to({124, kArchTop.y}, {146, kStepTop.y}, kStepTop);
  add_end_block(outline);
  outline.curve_to({118, 186}, boss_underside - 22 * along_boss, boss_underside)
      .arc_to(kPivot, 90, Path::Turn::kClockwise);
  return outline.closed();
}

}  // namespace

const Lobe& left_lobe_in_use(int lift_setting) {
  return left_follows_lower_lobe(lift_setting) ? kLowerLobe : kHigherLobe;
}

Point left_roller_centre(int lift_setting, int step) {
  const double travel = left_valve_travel(lift_setting, step);
  return turned(kLeftRoller, kPivot, -lever_turn_for_travel(kPivot, kValveContact, travel));
}

void draw_left_mechanism(const Pen& pen, int lift_setting, int step) {
  const double travel = left_valve_travel(lift_setting, step);
  const double turn = -lever_turn_for_travel(kPivot, kValveContact, travel);
  const Point roller = left_roller_centre(lift_setting, step);

  pen.line(resting_on_cap(turned(lever_outline(), kPivot, turn), travel));
  draw_pivot(pen);
  pen.circle(roller, kRollerPinRadius);
  pen.circle(roller, kRollerOuterRadius);
  pen.dot(roller);
  draw_valve(pen, travel);
}

}  // namespace artwork
