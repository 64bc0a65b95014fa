// A Form1 on the fake platform, with helpers that read what the display loop showed.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "fake_platform.h"
#include "form1.h"

namespace player::testing {

inline constexpr int kLoadingPumps = 71;

// A Form1 bound to a fake platform of its own, with a clock that takes no time.
struct BoundPlayer {
  BoundPlayer() { platform.bind(form); }

  FakePlatform platform;
  CountingClock clock;
  Form1 form{platform, clock};
};

class PlayerTest : public ::testing::Test, protected BoundPlayer {
 protected:
  // Runs the activation through `passes` passes of the display loop.
  void run_passes(int passes) {
    platform.end_script_at(kLoadingPumps + passes);
    EXPECT_THROW(form.OnFormActivate(), ScriptEnded);
  }

  // Queues events for the pump that ends display pass `pass` (1 for the first), so the
  // next pass sees them.
  void queue_after_pass(int pass, std::vector<FakeEvent> events) {
    platform.queue(kLoadingPumps + pass, std::move(events));
  }

  // Loads the frames with no events, so that DisplayPass can be called directly.
  void load() { form.LoadFrames(); }

  // Runs one pass directly with the state as the test set it, and returns the step shown.
  int pass() {
    form.DisplayPass();
    return shown_step();
  }

  // The step (0 to 17) of the last frame shown.
  int shown_step() const { return (platform.shown().back() - 1) % kStepsPerTurn; }

  // The holder numbers shown by the display loop, after the loading's frame 1.
  std::vector<int> shown_by_loop() const {
    const auto& shown = platform.shown();
    return {shown.begin() + 1, shown.end()};
  }

  void set_motion(int n_value, int m_value, int mm_value) {
    form.n = n_value;
    form.m = m_value;
    form.mm = mm_value;
  }
};

inline KeyPress key(char c) {
  return KeyPress{static_cast<std::int16_t>(c)};
}
inline const KeyPress kEscape{27};

}  // namespace player::testing
