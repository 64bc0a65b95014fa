// The time FrameDelay counts in each pass in scrub mode. The pass benchmarks busy-wait that
// long between passes, so that the X server has been idle as long as in the player.
#pragma once

#include <chrono>

#include "form1.h"

namespace bench {

inline constexpr std::chrono::microseconds kScrubWait =
    std::chrono::duration_cast<std::chrono::microseconds>(
        player::kCountDuration * static_cast<long>(player::kScrubDelayCount));

}  // namespace bench
