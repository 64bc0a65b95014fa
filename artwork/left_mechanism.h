// The existing mechanism in the left half: a lever with one roller on the cam's two lobes.
#pragma once

#include "pen.h"

namespace artwork {

inline constexpr Point kLeftRoller{109, 158};
inline constexpr double kRollerPinRadius = 15;    // pixels
inline constexpr double kRollerOuterRadius = 28;  // pixels

// The lever, roller, pivot and valve at `step` of `lift_setting`.
void draw_left_mechanism(const Pen& pen, int lift_setting, int step);

}  // namespace artwork
