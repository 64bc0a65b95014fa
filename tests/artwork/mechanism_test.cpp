// The parts that rest on each other touch in every step: the left roller on the lobe it
// follows, and each end block on its valve cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "cam.h"
#include "left_mechanism.h"
#include "lever_parts.h"
#include "motion.h"
#include "path.h"

namespace {

// The least distance from `point` to the outline of `lobe` with the higher nose at `nose`.
double distance_to_cam(artwork::Point point, const artwork::Lobe& lobe, double nose) {
  constexpr int kSamples = 7200;
  double least = std::numeric_limits<double>::max();
  for (int i = 0; i < kSamples; ++i) {
    const double angle = 360.0 * i / kSamples;
    least = std::min(
        least,
        artwork::distance(point, artwork::polar(artwork::kCamCentre,
                                                artwork::lobe_radius(lobe, nose, angle), angle)));
  }
  return least;
}

TEST(Mechanism, LeftRollerKeepsTouchingTheLobeInUse) {
  constexpr double kMostGap = 1;      // pixels of white between roller and lobe
  constexpr double kMostOverlap = 1;  // pixels that the lobe may run into the roller
  for (int lift_setting = 0; lift_setting < artwork::kLiftSettings; ++lift_setting) {
    for (int step = 0; step < artwork::kSteps; ++step) {
      const double gap =
          distance_to_cam(artwork::left_roller_centre(lift_setting, step),
                          artwork::left_lobe_in_use(lift_setting), artwork::nose_angle(step)) -
          artwork::kRollerOuterRadius;
      EXPECT_LE(gap, kMostGap) << "lift setting " << lift_setting << ", step " << step;
      EXPECT_GE(gap, -kMostOverlap) << "lift setting " << lift_setting << ", step " << step;
    }
  }
}

TEST(Mechanism, EndBlockRestsOnTheValveCap) {
  // Every valve travel of both halves.
  std::set<int> travels;
  for (int lift_setting = 0; lift_setting < artwork::kLiftSettings; ++lift_setting) {
    for (int step = 0; step < artwork::kSteps; ++step) {
      travels.insert(artwork::left_valve_travel(lift_setting, step));
      travels.insert(artwork::right_valve_travel(lift_setting, step));
    }
  }
  // The block's outline from the lever's step round to the lower edge, in short pieces.
  artwork::Path block(artwork::kStepTop);
  artwork::add_end_block(block);
  const std::vector<artwork::Point> corners = block.open().points;
  constexpr int kPieces = 200;
  constexpr double kLowestAboveTop = 0.5;   // pixels: rests on the cap, on the same row
  constexpr double kDeepestBelowTop = 0.1;  // pixels: does not cut into the cap
  for (int travel : travels) {
    const double turn =
        artwork::lever_turn_for_travel(artwork::kPivot, artwork::kValveContact, travel);
    const artwork::Edge top = artwork::valve_cap_top(travel);
    double lowest = -std::numeric_limits<double>::max();
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
      for (int k = 0; k <= kPieces; ++k) {
        const artwork::Point at = artwork::turned(
            corners[i] + (static_cast<double>(k) / kPieces) * (corners[i + 1] - corners[i]),
            artwork::kPivot, -turn);
        if (at.x >= top.from.x && at.x <= top.to.x) {
          lowest = std::max(lowest, at.y);
        }
      }
    }
    EXPECT_GE(lowest, top.from.y - kLowestAboveTop) << "travel " << travel << ": block off the cap";
    EXPECT_LE(lowest, top.from.y + kDeepestBelowTop)
        << "travel " << travel << ": block cuts into the cap";
  }
}

}  // namespace
