// Frame numbers (1 to 72) as steps within the four lift settings of 18 frames.
#pragma once

#include "frame_bitmap.h"

namespace e2e {

inline int lift_setting_of(int frame) {
  return (frame - 1) / player::kStepsPerTurn;
}

inline int step_of(int frame) {
  return (frame - 1) % player::kStepsPerTurn;
}

inline int frame_at(int lift_setting, int step) {
  return player::kStepsPerTurn * lift_setting + step + 1;
}

// The frame `steps` further on (backwards when negative) in the same lift setting.
inline int steps_on(int frame, int steps) {
  const int step = (step_of(frame) + steps % player::kStepsPerTurn + player::kStepsPerTurn) %
                   player::kStepsPerTurn;
  return frame_at(lift_setting_of(frame), step);
}

// How many steps forward, 0 to 17, lead from step `from` to step `to` of one turn.
inline int steps_between(int from, int to) {
  return ((step_of(to) - step_of(from)) % player::kStepsPerTurn + player::kStepsPerTurn) %
         player::kStepsPerTurn;
}

}  // namespace e2e
