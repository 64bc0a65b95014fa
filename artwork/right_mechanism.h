// The compared mechanism, drawn in left-half coordinates and shifted into the right half:
// a lever with a lower roller, an upper roller that slides between the cam and the lower
// roller along a path set by the control block, the cross mark and the control block.
#pragma once

#include "pen.h"

namespace artwork {

void draw_right_mechanism(const Pen& pen, int lift_setting, int step);

}  // namespace artwork
