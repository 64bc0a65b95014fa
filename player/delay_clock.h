// The clock that paces FrameDelay's counts. The real one spins on the steady clock;
// tests substitute one that only counts.
#pragma once

#include <chrono>

namespace player {

class DelayClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;

  virtual ~DelayClock() = default;
  virtual time_point now() = 0;
  // Returns no earlier than `deadline`.
  virtual void wait_until(time_point deadline) = 0;
};

// Busy-waits on the steady clock: FrameDelay must not yield the processor or sleep, or
// the delay would depend on the scheduler instead of the count.
class SteadyDelayClock final : public DelayClock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  void wait_until(time_point deadline) override {
    while (std::chrono::steady_clock::now() < deadline) {
    }
  }
};

}  // namespace player
