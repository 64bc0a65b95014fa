// OnPictureMouseMove: the pointer sets the speed, or in scrub mode asks for a step.
#include <cfenv>

#include "form1.h"

namespace player {

void Form1::OnPictureMouseMove(std::int16_t /*Button*/, std::int16_t /*Shift*/, float X, float Y) {
  if (nm == 0) {
    // Formed in double precision and rounded once; the volatile stores keep the
    // arithmetic between clearing and testing the processor's exception flags.
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double product = static_cast<double>(X) * kDelayFactor;
    product = product * static_cast<double>(Y);
    volatile float rounded = static_cast<float>(product);
    if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0) {
      throw PlayerError("floating-point error forming the delay count from the pointer at " +
                        std::to_string(X) + ", " + std::to_string(Y));
    }
    k = rounded;
  }
  if (nm != 0) {
    k = kScrubDelayCount;
    // Y grows downwards: a move up asks for a step back, level or down for a step forward.
    n = Y >= yyy ? kStepForward : kStepBack;
    yyy = Y;
  }
}

}  // namespace player
