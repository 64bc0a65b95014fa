// One frame of the set: both mechanisms at one lift setting and one step of the cams' turn.
#pragma once

#include "canvas.h"
#include "font.h"

namespace artwork {

inline constexpr int kRightHalfShift = 187;  // pixels from a left-half element to its right twin

Canvas draw_frame(const StrokeFont& font, int lift_setting, int step);

}  // namespace artwork
