#include "double_click.h"

#include <cstdlib>

namespace player {
namespace {

bool makes_double_click(const PointerPress& first, const PointerPress& second) {
  // Unsigned subtraction measures across the clock's wrap; a second press stamped
  // before the first comes out huge and so never pairs.
  const std::uint32_t elapsed_ms = second.time_ms - first.time_ms;
  return elapsed_ms <= static_cast<std::uint32_t>(kDoubleClickTime.count()) &&
         std::abs(second.x - first.x) <= kDoubleClickDistance &&
         std::abs(second.y - first.y) <= kDoubleClickDistance;
}

}  // namespace

ClickJudge::Outcome ClickJudge::press(PointerPress press) {
  if (first_press_ && makes_double_click(*first_press_, press)) {
    first_press_.reset();
    pressed_ = false;
    return Outcome::kDoubleClick;
  }
  first_press_ = press;
  pressed_ = true;
  return Outcome::kNothing;
}

ClickJudge::Outcome ClickJudge::release(bool over_picture) {
  const bool click = pressed_ && over_picture;
  pressed_ = false;
  return click ? Outcome::kClick : Outcome::kNothing;
}

}  // namespace player
