// One pass's own cost with the real SDL platform: showing a frame and an event pump with
// nothing pending, which is everything a pass does besides FrameDelay's count. Runs on a
// private Xvfb of its own, inside the window's activation as the player's loop does, showing two
// frames in turn so that every show changes the picture. Passes follow one another at once, or
// after a busy wait as long as the scrub mode's count, as in the player, where the X server has
// long been idle when the next frame comes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <vector>

#include "delay_clock.h"
#include "percentile.h"
#include "platform.h"
#include "scrub_wait.h"
#include "sdl_platform.h"

namespace {

using Clock = std::chrono::steady_clock;
using Microseconds = std::chrono::duration<double, std::micro>;

constexpr int kFirstHolder = 1;
constexpr int kSecondHolder = 2;
constexpr std::int64_t kPasses = 20000;
constexpr std::int64_t kPassesAfterWaits = 1000;

// Runs the measured passes as its activation, then ends the program, which returns the
// platform's run(). Events that arrive anyway are taken and ignored.
class PassForm final : public player::FormEvents {
 public:
  PassForm(player::SdlPlatform& platform, benchmark::State& state)
      : platform_(platform), state_(state) {}

  void OnFormActivate() override {
    const player::Picture pictures[] = {platform_.take_picture(kFirstHolder),
                                        platform_.take_picture(kSecondHolder)};
    std::vector<double> shows;
    std::vector<double> pumps;
    std::vector<double> passes;
    const std::chrono::microseconds wait_between{state_.range(0)};
    player::SteadyDelayClock clock;
    std::size_t next = 0;
    for (auto _ : state_) {
      clock.wait_until(clock.now() + wait_between);
      const Clock::time_point start = Clock::now();
      if (!platform_.show_picture(pictures[next])) {
        state_.SkipWithError("the SDL platform could not show a frame");
        break;
      }
      const Clock::time_point shown = Clock::now();
      platform_.pump_events();
      const Clock::time_point pumped = Clock::now();
      state_.SetIterationTime(std::chrono::duration<double>(pumped - start).count());
      shows.push_back(Microseconds(shown - start).count());
      pumps.push_back(Microseconds(pumped - shown).count());
      passes.push_back(Microseconds(pumped - start).count());
      next = 1 - next;
    }
    if (!passes.empty()) {
      state_.counters["median_us"] = bench::percentile(passes, 50);
      state_.counters["p99_us"] = bench::percentile(passes, 99);
      state_.counters["show_median_us"] = bench::percentile(shows, 50);
      state_.counters["pump_median_us"] = bench::percentile(pumps, 50);
    }
    measured_ = true;
    platform_.end_program();
  }
  // False when the platform ended the run before the passes were done.
  bool measured() const { return measured_; }
  void OnPictureClick() override {}
  void OnPictureDblClick() override {}
  void OnPictureKeyPress(const std::int16_t&) override {}
  void OnPictureMouseMove(std::int16_t, std::int16_t, float, float) override {}

 private:
  player::SdlPlatform& platform_;
  benchmark::State& state_;
  bool measured_ = false;
};

void BM_Pass(benchmark::State& state) {
  try {
    player::SdlPlatform platform;
    PassForm form(platform, state);
    if (platform.run(form) != 0) {
      state.SkipWithError("the SDL platform failed; see standard error");
    } else if (!form.measured()) {
      state.SkipWithError("the window was closed before the passes were done");
    }
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

BENCHMARK(BM_Pass)->ArgName("wait_us")->Arg(0)->Iterations(kPasses)->UseManualTime()->Unit(
    benchmark::kMicrosecond);
BENCHMARK(BM_Pass)
    ->ArgName("wait_us")
    ->Arg(bench::kScrubWait.count())
    ->Iterations(kPassesAfterWaits)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
