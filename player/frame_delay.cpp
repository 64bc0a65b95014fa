// FrameDelay: the display loop's only pacing, a busy count followed by one event pump.
#include "form1.h"

#include <cstdint>

namespace player {

void Form1::FrameDelay() {
  // No events are handled during the count, so k cannot change under it.
  const double count_limit = k;
  const DelayClock::time_point start = clock_.now();
  // Every count ends at its own deadline, so each takes the same real time however
  // fast the machine or the build is. Counted in double so that no count is rounded.
  for (std::int64_t count = 0; static_cast<double>(count) <= count_limit; ++count) {
    clock_.wait_until(start + (count + 1) * kCountDuration);
  }
  platform_.pump_events();
}

}  // namespace player
