// The maximum-lift label inside each cam: the words, then the value or an empty field.
#pragma once

#include <optional>
#include <string>

#include "lettering.h"
#include "pen.h"

namespace artwork {

// The value that a half's label shows at `step` of `lift_setting`, or nothing while its
// field is empty.
std::optional<std::string> left_lift_value(int lift_setting, int step);
std::optional<std::string> right_lift_value(int lift_setting, int step);

// The label in left-half coordinates; the pen shifts it into its half.
void draw_lift_label(const Pen& pen, const Typesetter& typesetter,
                     const std::optional<std::string>& value);

}  // namespace artwork
