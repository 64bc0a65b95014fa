// Time from the player's start to frame 1 on the screen. Starts the player on a private
// Xvfb again and again, polls the picture in its window until frame 1 shows there, ends it,
// and prints the median, fastest and slowest times.
//
// Frame 1 stays on the screen only while the player takes in the other frames, a
// millisecond or so, before its loop shows frame 2; a poll can miss that. Seeing frame 2
// first therefore also counts: frame 1 was on the screen before that poll, so its time is
// an upper bound, at most one poll late.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "frame_set.h"
#include "percentile.h"
#include "player_process.h"
#include "window_layout.h"
#include "x_client.h"
#include "x_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kDefaultRuns = 10;
constexpr auto kRunTimeout = std::chrono::seconds(10);
// Each look at the window costs the single-threaded X server a screen copy, which the
// player's own drawing would have to wait for; a short pause between looks keeps that
// small against the times measured.
constexpr auto kPollPause = std::chrono::microseconds(500);
constexpr int kLastFirstFrame = 2;  // frame 2 replaces frame 1 at once

struct Run {
  Milliseconds to_window;
  Milliseconds to_frame_one;
  bool saw_frame_one;         // false: frame 2 showed first
  Milliseconds longest_poll;  // the most that to_frame_one can be late
};

Run measure_once(e2e::XClient& x, const e2e::FrameSet& frames, const std::string& executable,
                 const std::string& display) {
  const Clock::time_point start = Clock::now();
  e2e::PlayerProcess player(executable, display);
  std::optional<Milliseconds> to_window;
  Milliseconds longest_poll{0};
  Clock::time_point last_poll;
  while (Clock::now() - start < kRunTimeout) {
    if (const auto window = x.find_window(player.pid(), player::kWindowTitle)) {
      if (!to_window) {
        last_poll = Clock::now();
        to_window = last_poll - start;
      }
      const auto image = x.read(*window);
      std::optional<int> shown;
      if (image) {
        shown = frames.find(*image, player::kPictureBorderWidth, player::kPictureBorderWidth);
      }
      const Clock::time_point now = Clock::now();
      longest_poll = std::max(longest_poll, Milliseconds(now - last_poll));
      last_poll = now;
      if (shown && *shown <= kLastFirstFrame) {
        return {*to_window, now - start, *shown == 1, longest_poll};
      }
    }
    if (player.exit_status()) {
      throw std::runtime_error(executable + " ended before frame 1 showed");
    }
    std::this_thread::sleep_for(kPollPause);
  }
  throw std::runtime_error(
      executable + " did not show frame 1 or 2 within " + std::to_string(kRunTimeout.count()) +
      " s" + (to_window ? ", though its window was there" : "; no window with its title appeared"));
}

// A run must not find the window that the one before it left behind.
void wait_until_window_gone(e2e::XClient& x) {
  const Clock::time_point start = Clock::now();
  while (x.find_window(0, player::kWindowTitle)) {
    if (Clock::now() - start > kRunTimeout) {
      throw std::runtime_error("the player's window outlived its program");
    }
    std::this_thread::sleep_for(kPollPause);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s PLAYER_EXECUTABLE [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string executable = argv[1];
  const int runs = argc == 3 ? std::atoi(argv[2]) : kDefaultRuns;
  if (runs < 1) {
    std::fprintf(stderr, "RUNS must be a whole number of at least 1, not %s\n", argv[2]);
    return 2;
  }
  try {
    const e2e::XServer server;
    const std::string& display = server.display_name();
    e2e::XClient x(display);
    const e2e::FrameSet frames(QOR_FRAMES_DIR);
    std::vector<double> to_window;
    std::vector<double> to_frame;
    int frame_one_seen = 0;
    Milliseconds longest_poll{0};
    for (int run = 0; run < runs; ++run) {
      wait_until_window_gone(x);
      const Run measured = measure_once(x, frames, executable, display);
      to_window.push_back(measured.to_window.count());
      to_frame.push_back(measured.to_frame_one.count());
      frame_one_seen += measured.saw_frame_one ? 1 : 0;
      longest_poll = std::max(longest_poll, measured.longest_poll);
    }
    std::printf(
        "start to frame 1 on the screen, %d runs: median %.1f ms, fastest %.1f ms, slowest "
        "%.1f ms\n"
        "  window found after a median %.1f ms; frame 1 itself seen in %d runs, frame 2 "
        "first in the others; polls at most %.1f ms apart\n",
        runs, bench::percentile(to_frame, 50), *std::min_element(to_frame.begin(), to_frame.end()),
        *std::max_element(to_frame.begin(), to_frame.end()), bench::percentile(to_window, 50),
        frame_one_seen, longest_poll.count());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "start_to_frame: %s\n", error.what());
    return 1;
  }
  return 0;
}
