// Time from the player's start to frame 1 on the screen. Starts the player on $DISPLAY
// again and again, polls the picture in its window until frame 1 shows there, ends it,
// and prints the median, fastest and slowest times.
//
// Frame 1 stays on the screen only while the player takes in the other frames, a
// millisecond or so, before its loop shows frame 2; a poll can miss that. Seeing frame 2
// first therefore also counts: frame 1 was on the screen before that poll, so its time is
// an upper bound, at most one poll late.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "embedded_frames.h"
#include "frame_bitmap.h"
#include "percentile.h"
#include "window_layout.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kDefaultRuns = 10;
constexpr auto kRunTimeout = std::chrono::seconds(10);
// Each look at the window costs the single-threaded X server a screen copy, which the
// player's own drawing would have to wait for; a short pause between looks keeps that
// small against the times measured.
constexpr auto kPollPause = std::chrono::microseconds(500);
constexpr int kSearchDepth = 3;  // the root's children, a frame's child and one more
constexpr unsigned long kRgbMask = 0xFFFFFF;
constexpr unsigned long kWhite = 0xFFFFFF;
constexpr unsigned long kBlack = 0x000000;

// While the window is being made, mapped or destroyed, looking at it can fail; such a
// look simply finds nothing, and the poll tries again.
int ignore_error(Display*, XErrorEvent*) {
  return 0;
}

class XConnection {
 public:
  XConnection() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) {
      throw std::runtime_error("cannot open the X display named by DISPLAY");
    }
    XSetErrorHandler(ignore_error);
  }
  ~XConnection() { XCloseDisplay(display_); }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  Display* get() const { return display_; }

 private:
  Display* display_;
};

// The window with the player's title among `parent`'s descendants down to `depth` levels,
// or None. Without a window manager it is a child of the root; a window manager puts it
// inside a frame of its own.
Window find_titled_window(Display* display, Window parent, int depth) {
  Window root_return = None;
  Window parent_return = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root_return, &parent_return, &children, &count) == 0) {
    return None;
  }
  Window found = None;
  for (unsigned int i = 0; i < count && found == None; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (std::string(name) == player::kWindowTitle) {
        found = children[i];
      }
      XFree(name);
    }
  }
  for (unsigned int i = 0; i < count && found == None && depth > 1; ++i) {
    found = find_titled_window(display, children[i], depth - 1);
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

Window find_player_window(Display* display) {
  return find_titled_window(display, DefaultRootWindow(display), kSearchDepth);
}

// Whether the picture box's inner area in `image` shows exactly the pixels of `frame`.
bool image_shows(XImage& image, const player::FramePicture& frame) {
  for (int y = 0; y < player::kFrameHeight; ++y) {
    for (int x = 0; x < player::kFrameWidth; ++x) {
      const unsigned long expected = frame.is_white(x, y) ? kWhite : kBlack;
      if ((XGetPixel(&image, x, y) & kRgbMask) != expected) {
        return false;
      }
    }
  }
  return true;
}

// Which of `frames` the window's inner area shows, as an index, or nothing.
std::optional<std::size_t> shown_frame(Display* display, Window window,
                                       const std::vector<player::FramePicture>& frames) {
  XImage* image =
      XGetImage(display, window, player::kPictureBorderWidth, player::kPictureBorderWidth,
                player::kFrameWidth, player::kFrameHeight, AllPlanes, ZPixmap);
  if (image == nullptr) {
    return std::nullopt;
  }
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < frames.size() && !found; ++i) {
    if (image_shows(*image, frames[i])) {
      found = i;
    }
  }
  XDestroyImage(image);
  return found;
}

class Player {
 public:
  explicit Player(const std::string& executable) {
    char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
    const int error = posix_spawn(&pid_, executable.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
      throw std::runtime_error("cannot start " + executable + ": " + std::strerror(error));
    }
  }
  ~Player() {
    if (!ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  bool has_ended() {
    ended_ = ended_ || waitpid(pid_, nullptr, WNOHANG) == pid_;
    return ended_;
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;  // reaped, so its process id may already belong to another
};

struct Run {
  Milliseconds to_window;
  Milliseconds to_frame_one;
  bool saw_frame_one;         // false: frame 2 showed first
  Milliseconds longest_poll;  // the most that to_frame_one can be late
};

// The frames that can show first: frame 1, and frame 2, which replaces it at once.
std::vector<player::FramePicture> first_frames() {
  return {player::FramePicture(player::embedded_frame_file(1)),
          player::FramePicture(player::embedded_frame_file(2))};
}

Run measure_once(Display* display, const std::string& executable,
                 const std::vector<player::FramePicture>& frames) {
  const Clock::time_point start = Clock::now();
  Player player(executable);
  std::optional<Milliseconds> to_window;
  Milliseconds longest_poll{0};
  Clock::time_point last_poll;
  while (Clock::now() - start < kRunTimeout) {
    const Window window = find_player_window(display);
    if (window != None) {
      if (!to_window) {
        last_poll = Clock::now();
        to_window = last_poll - start;
      }
      const std::optional<std::size_t> shown = shown_frame(display, window, frames);
      const Clock::time_point now = Clock::now();
      longest_poll = std::max(longest_poll, Milliseconds(now - last_poll));
      last_poll = now;
      if (shown) {
        return {*to_window, now - start, *shown == 0, longest_poll};
      }
    }
    if (player.has_ended()) {
      throw std::runtime_error(executable + " ended before frame 1 showed");
    }
    std::this_thread::sleep_for(kPollPause);
  }
  throw std::runtime_error(
      executable + " did not show frame 1 or 2 within " + std::to_string(kRunTimeout.count()) +
      " s" + (to_window ? ", though its window was there" : "; no window with its title appeared"));
}

// A run must not find the window that the one before it left behind.
void wait_until_window_gone(Display* display) {
  const Clock::time_point start = Clock::now();
  while (find_player_window(display) != None) {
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
    const XConnection connection;
    const std::vector<player::FramePicture> frames = first_frames();
    std::vector<double> to_window;
    std::vector<double> to_frame;
    int frame_one_seen = 0;
    Milliseconds longest_poll{0};
    for (int run = 0; run < runs; ++run) {
      wait_until_window_gone(connection.get());
      const Run measured = measure_once(connection.get(), executable, frames);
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
