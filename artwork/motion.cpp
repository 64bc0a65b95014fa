/*
 * Valve travel is read from the step tables in motion.h: it is 0 before the first moving step, and
 * the left valve's table is chosen by the lobe its roller follows. lever_turn_for_travel searches
 * by halving for the clockwise lever turn that lowers the contact point by the vertical part of
 * that travel. valve_axis_down gives the axis direction that this search shares with the valve
 * drawing.
 */
#include "motion.h"

#include <cassert>
#include <cmath>

namespace artwork {
namespace {

constexpr double kLargestLeverTurn = 45;  // degrees, well beyond any travel in the set
constexpr int kBisections = 60;

// maybe_unused keeps the build quiet when NDEBUG removes the asserts.
void check([[maybe_unused]] int lift_setting, [[maybe_unused]] int step) {
  assert(lift_setting >= 0 && lift_setting < kLiftSettings && "lift setting 0 to 3");
  assert(step >= 0 && step < kSteps && "step 0 to 17");
}

}  // namespace

int left_valve_travel(int lift_setting, int step) {
  check(lift_setting, step);
  if (step < kFirstMovingStep) {
    return 0;
  }
  const auto& travel =
      left_follows_lower_lobe(lift_setting) ? kLeftTravelLowerLobe : kLeftTravelHigherLobe;
  // Step 9 reads index 0 and step 17 reads index 8.
  return travel[static_cast<std::size_t>(step - kFirstMovingStep)];
}

int right_valve_travel(int lift_setting, int step) {
  check(lift_setting, step);
  if (step < kFirstMovingStep) {
    return 0;
  }
  return kRightTravel[static_cast<std::size_t>(lift_setting)]
                     [static_cast<std::size_t>(step - kFirstMovingStep)];
}

bool left_follows_lower_lobe(int lift_setting) {
  return lift_setting > 0;
}

Point valve_axis_down() {
  // At 14 degrees this is about (-0.242, 0.970): y is positive, so the vector points down the
  // screen, and x is negative, so the lower end lies to the left.
  return {-std::sin(radians(kValveLean)), std::cos(radians(kValveLean))};
}

double lever_turn_for_travel(Point pivot, Point contact, double travel) {
  assert(travel >= 0 && "the valve only moves down from rest");
  double low = 0;
  double high = kLargestLeverTurn;
  for (int i = 0; i < kBisections; ++i) {
    const double middle = (low + high) / 2;
    // The turn is clockwise, so it is passed as a negative counter-clockwise angle.
    const Point moved = turned(contact, pivot, -middle);
    // The cap's top is level, so only the vertical drop matters: a travel of 10 asks for a drop of
    // about 9.70 pixels.
    if (moved.y - contact.y < travel * valve_axis_down().y) {
      low = middle;
    } else {
      high = middle;
    }
  }
  // The answer is low, the last turn whose drop fell short, so it lies under the exact turn by
  // less than 45 / 2^60 degrees.
  return travel == 0 ? 0 : low;
}

}  // namespace artwork
