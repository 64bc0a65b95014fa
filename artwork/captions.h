// The five caption lines under each half.
#pragma once

#include "font.h"
#include "pen.h"

namespace artwork {

void draw_left_captions(const Pen& pen, const StrokeFont& font);
// In left-half coordinates; the pen shifts them into the right half.
void draw_right_captions(const Pen& pen, const StrokeFont& font);

}  // namespace artwork
