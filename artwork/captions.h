// The five caption lines under each half.
#pragma once

#include "lettering.h"
#include "pen.h"

namespace artwork {

void draw_left_captions(const Pen& pen, const Typesetter& typesetter);
// In left-half coordinates; the pen shifts them into the right half.
void draw_right_captions(const Pen& pen, const Typesetter& typesetter);

}  // namespace artwork
