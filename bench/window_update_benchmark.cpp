// SDL's and the X server's share of showing a frame: a plain SDL window, set up as the
// player's, putting a changed rectangle of its surface on the screen, without any of the
// player's code. Against the pass benchmark it tells how much of a pass is the
// player's own work. Runs on a private Xvfb of its own.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "delay_clock.h"
#include "frame_bitmap.h"
#include "percentile.h"
#include "scrub_wait.h"
#include "window_layout.h"

namespace {

using Clock = std::chrono::steady_clock;
using Microseconds = std::chrono::duration<double, std::micro>;

constexpr std::int64_t kUpdates = 20000;
constexpr std::int64_t kUpdatesAfterWaits = 1000;

std::string sdl_failure(const std::string& what) {
  return what + ": " + SDL_GetError();
}

// SDL_FillRect takes as long as the update itself here; that much work between updates
// would change what they cost.
void fill(SDL_Surface& surface, const SDL_Rect& rect, Uint32 colour) {
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    auto* const row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(surface.pixels) +
                                                static_cast<std::ptrdiff_t>(y) * surface.pitch);
    std::fill(row + rect.x, row + rect.x + rect.w, colour);
  }
}

// state.range(0): rows of the frame's rectangle put on the screen, all 300 for a frame
// and 1 for the round trip alone; state.range(1): microseconds of busy waiting before each
// update, as between the player's passes.
void BM_WindowUpdate(benchmark::State& state) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(sdl_failure("SDL_Init").c_str());
    return;
  }
  SDL_Window* const window =
      SDL_CreateWindow("window update", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       player::kClientWidth, player::kClientHeight, 0);
  SDL_Surface* const surface = window == nullptr ? nullptr : SDL_GetWindowSurface(window);
  if (surface == nullptr) {
    state.SkipWithError(sdl_failure("cannot make the window and its surface").c_str());
    SDL_Quit();
    return;
  }
  if (surface->format->BytesPerPixel != sizeof(Uint32)) {
    state.SkipWithError("the window surface does not have four bytes per pixel");
    SDL_DestroyWindow(window);
    SDL_Quit();
    return;
  }
  const SDL_Rect rect{player::kPictureBorderWidth, player::kPictureBorderWidth, player::kFrameWidth,
                      static_cast<int>(state.range(0))};
  const std::array<Uint32, 2> colours{SDL_MapRGB(surface->format, 0, 0, 0),
                                      SDL_MapRGB(surface->format, 255, 255, 255)};
  std::vector<double> updates;
  const std::chrono::microseconds wait_between{state.range(1)};
  player::SteadyDelayClock clock;
  std::size_t next = 0;
  for (auto _ : state) {
    clock.wait_until(clock.now() + wait_between);
    fill(*surface, rect, colours[next]);
    next = 1 - next;
    const Clock::time_point start = Clock::now();
    if (SDL_UpdateWindowSurfaceRects(window, &rect, 1) != 0) {
      state.SkipWithError(sdl_failure("SDL_UpdateWindowSurfaceRects").c_str());
      break;
    }
    const Clock::duration took = Clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    updates.push_back(Microseconds(took).count());
  }
  if (!updates.empty()) {
    state.counters["median_us"] = bench::percentile(updates, 50);
    state.counters["p99_us"] = bench::percentile(updates, 99);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
}

BENCHMARK(BM_WindowUpdate)
    ->ArgNames({"rows", "wait_us"})
    ->Args({player::kFrameHeight, 0})
    ->Args({1, 0})
    ->Iterations(kUpdates)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowUpdate)
    ->ArgNames({"rows", "wait_us"})
    ->Args({player::kFrameHeight, bench::kScrubWait.count()})
    ->Args({1, bench::kScrubWait.count()})
    ->Iterations(kUpdatesAfterWaits)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
