// FrameDelay's pacing: the real time one count takes, as a ratio to the intended 100 ns,
// for the start delay count, the scrub delay count and a short delay. The platform does
// nothing, so the figure is the count itself plus FrameDelay's fixed cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "delay_clock.h"
#include "form1.h"
#include "idle_platform.h"
#include "percentile.h"

namespace {

void BM_FrameDelay(benchmark::State& state) {
  bench::IdlePlatform platform;
  player::SteadyDelayClock clock;
  player::Form1 form(platform, clock);
  form.k = static_cast<float>(state.range(0));
  // FrameDelay counts from 0 up to k, so one more count than k.
  const double counts = std::floor(form.k) + 1;
  const double intended_seconds =
      counts * std::chrono::duration<double>(player::kCountDuration).count();

  std::vector<double> ratios;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    form.FrameDelay();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    ratios.push_back(took.count() / intended_seconds);
  }
  double sum = 0;
  for (const double ratio : ratios) {
    sum += ratio;
  }
  state.counters["mean_ratio"] = sum / static_cast<double>(ratios.size());
  state.counters["median_ratio"] = bench::percentile(ratios, 50);
  state.counters["worst_ratio"] = *std::max_element(ratios.begin(), ratios.end());
}

BENCHMARK(BM_FrameDelay)
    ->ArgName("k")
    ->Arg(1000)
    ->Arg(80000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
