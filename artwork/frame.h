// One frame of the set: both mechanisms at one lift setting and one step of the cams' turn.
#pragma once

#include "canvas.h"
#include "lettering.h"

namespace artwork {

inline constexpr int kRightHalfShift = 187;  // pixels from a left-half element to its right twin

// The frame's lettering alone: both lift labels with their value fields and both halves'
// caption lines.
Canvas draw_lettering(const Typesetter& typesetter, int lift_setting, int step);

// The frame's drawing without the lettering: both cams and both mechanisms.
Canvas draw_mechanisms(int lift_setting, int step);

// The whole frame: the cams and mechanisms drawn over the lettering.
Canvas draw_frame(const Typesetter& typesetter, int lift_setting, int step);

}  // namespace artwork
