// The existing mechanism in the left half: a lever with one roller on the cam's two lobes.
#pragma once

#include "cam.h"
#include "pen.h"

namespace artwork {

inline constexpr Point kLeftRoller{109, 158};
inline constexpr double kRollerPinRadius = 15;    // pixels
inline constexpr double kRollerOuterRadius = 28;  // pixels

// The lobe that the roller follows at `lift_setting`: the higher one at 0, the lower after.
const Lobe& left_lobe_in_use(int lift_setting);

// The roller's centre at `step` of `lift_setting`, where the lever has carried it.
Point left_roller_centre(int lift_setting, int step);

// The lever, roller, pivot and valve at `step` of `lift_setting`.
void draw_left_mechanism(const Pen& pen, int lift_setting, int step);

}  // namespace artwork
